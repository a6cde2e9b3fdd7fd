// The official MCP TypeScript SDK client against "radozov mcp": it must accept the server's
// negotiation, every tool record with its schemas, every result, and the error replies that
// malformed input gets; and the tool calls must change the settings file as the command line does.
//
//     node sdk-session.test.mjs build/test/radozov
import assert from 'node:assert/strict';
import {
    copyFileSync, linkSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, realpathSync, rmSync,
    writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { AjvJsonSchemaValidator } from '@modelcontextprotocol/sdk/validation/ajv';

import { displayOne, radozovPath, startServer } from './server.mjs';

const radozov = radozovPath();

function structured(result) {
    assert.equal(typeof result.structuredContent, 'object', JSON.stringify(result));
    // The text block carries the same result for clients that read only text.
    assert.deepEqual(JSON.parse(result.content[0].text), result.structuredContent);
    return result.structuredContent;
}

test('a session of the SDK client changes the settings file through the tools', async () => {
    const server = await startServer(radozov);
    const { client } = server;
    try {
        // The SDK asks for its newest revision and accepts what the server negotiates.
        assert.deepEqual(client.getServerVersion(), {
            name: 'moorlane',
            title: 'Moorlane',
            version: client.getServerVersion().version,
        });
        assert.match(client.getServerVersion().version, /^\d+\.\d+\.\d+/);
        assert.deepEqual(client.getServerCapabilities(), { tools: { listChanged: false } });
        assert.match(client.getInstructions(), /radozov|Moorlane/);
        assert.match(server.log(), /initialize: client asked for \S+, using 2025-11-25/);

        // A legacy ping works after initialize.
        assert.deepEqual(await client.ping(), {});

        const { tools } = await client.listTools();
        assert.equal(tools.length, 27);
        // The client's own validator compiles every schema; an empty call of a tool without
        // required arguments fits its input schema.
        const validator = new AjvJsonSchemaValidator();
        for (const tool of tools) {
            const input = validator.getValidator(tool.inputSchema);
            assert.equal(input({}).valid, (tool.inputSchema.required ?? []).length === 0,
                         tool.name);
            assert.equal(input({ no_such_argument: 1 }).valid, false, tool.name);
            validator.getValidator(tool.outputSchema);
            assert.equal(tool.inputSchema.type, 'object', tool.name);
            assert.equal(tool.outputSchema.type, 'object', tool.name);
            assert.equal(typeof tool.title, 'string', tool.name);
            assert.equal(typeof tool.annotations.readOnlyHint, 'boolean', tool.name);
        }

        // A progress token is sent; the server sends no progress and the call still completes.
        let progress = 0;
        const state = structured(
            await client.callTool({ name: 'get_state', arguments: {} }, undefined, {
                onprogress: () => progress++,
            }));
        assert.equal(state.ok, true);
        assert.equal(state.operation, 'get_state');
        assert.equal(progress, 0);

        const added = structured(
            await client.callTool({ name: 'add_dock', arguments: { display: 'main', edge: 'top' } }));
        assert.equal(added.ok, true, JSON.stringify(added));
        assert.equal(added.changed, true);

        const item = structured(
            await client.callTool({
                name: 'add_item',
                arguments: { dock: 'main/top', target: 'Atlas' },
            }));
        assert.equal(item.ok, true, JSON.stringify(item));

        const listed = structured(
            await client.callTool({ name: 'list_items', arguments: { dock: 'main/top' } }));
        assert.equal(listed.ok, true, JSON.stringify(listed));
        assert.ok(
            listed.items.some((entry) => entry.bundle_id === 'org.example.atlas'),
            JSON.stringify(listed.items));

        const guide = structured(await client.callTool({ name: 'describe', arguments: {} }));
        assert.equal(guide.ok, true);
        for (const key of ['product', 'concepts', 'references', 'results', 'operations',
                           'options', 'error_codes', 'rules_of_thumb', 'worked_examples', 'cli',
                           'mcp']) {
            assert.ok(key in guide, `describe lacks ${key}`);
        }

        // A failed operation is a result the client validates against the output schema, not a
        // protocol error.
        const failed = await client.callTool({
            name: 'add_item',
            arguments: { dock: 'studio/left', target: 'Atlas' },
        });
        assert.equal(failed.isError, true);
        const failure = structured(failed);
        assert.equal(failure.ok, false);
        assert.equal(failure.error.code, 'dock_not_found', JSON.stringify(failure));
        assert.equal(typeof failure.error.message, 'string');
        assert.equal(typeof failure.error.hint, 'string');

        // The changes are in the file on disk.
        const document = JSON.parse(readFileSync(server.settingsFile, 'utf8'));
        const text = JSON.stringify(document);
        assert.ok(text.includes('org.example.atlas'), 'the file lacks the added app');
        assert.ok(text.includes(displayOne), 'the file lacks the dock on the main display');
        assert.deepEqual(server.transportErrors, []);
    } finally {
        await server.close();
    }
});

test('malformed lines get replies without id and the server keeps serving', async () => {
    const server = await startServer(radozov);
    const { client, transport } = server;
    try {
        // What the SDK does with a reply that has no id: it reports it through onerror or drops
        // it, but the session must go on.
        const stdin = transport._process.stdin;
        stdin.write('{\n');
        stdin.write('{"jsonrpc":"2.0","id":null,"method":"ping"}\n');
        stdin.write('\n');
        const state = await client.callTool({ name: 'get_state', arguments: {} });
        assert.equal(state.isError, false);
        assert.deepEqual(await client.ping(), {});
        assert.match(server.log(), /parse error: /);
        for (const error of server.transportErrors) {
            console.log(`the SDK client reported: ${error.message}`);
        }
    } finally {
        await server.close();
    }
});

test('an unknown tool is a protocol error the client raises', async () => {
    const server = await startServer(radozov);
    try {
        await assert.rejects(
            server.client.callTool({ name: 'no_such_tool', arguments: {} }),
            (error) => error.code === -32602 && /Unknown tool: no_such_tool/.test(error.message));
        // A dry run from the command line applies to every tool call.
        const dry = await startServer(radozov, { extraArguments: ['--dry-run'] });
        try {
            const added = structured(
                await dry.client.callTool({
                    name: 'add_dock',
                    arguments: { display: 'main', edge: 'top' },
                }));
            assert.equal(added.ok, true, JSON.stringify(added));
            assert.equal(added.dry_run, true);
            assert.throws(() => readFileSync(dry.settingsFile));
        } finally {
            await dry.close();
        }
    } finally {
        await server.close();
    }
});

test('as the main executable of an app bundle the server ends the process at the end of input',
     async () => {
    const root = mkdtempSync(join(tmpdir(), 'moorlane-bundle-'));
    try {
        const macos = join(root, 'Moorlane.app/Contents/MacOS');
        mkdirSync(macos, { recursive: true });
        writeFileSync(join(root, 'Moorlane.app/Contents/Info.json'),
                      JSON.stringify({ CFBundleExecutable: 'Moorlane' }));
        const executable = join(macos, 'Moorlane');
        try {
            linkSync(realpathSync(radozov), executable);
        } catch {
            copyFileSync(realpathSync(radozov), executable);
        }
        // The main thread then waits in the application's loop while a thread of its own
        // serves; close() fails unless the process exits with status 0 by itself once its
        // input ends.
        const threads = (server) => readdirSync(`/proc/${server.transport.pid}/task`).length;
        const plain = await startServer(radozov);
        const server = await startServer(executable);
        try {
            const { tools } = await server.client.listTools();
            assert.equal(tools.length, 27);
            const state = structured(
                await server.client.callTool({ name: 'get_state', arguments: {} }));
            assert.equal(state.ok, true);
            assert.match(server.log(), /^Moorlane mcp: initialize: /m);
            await plain.client.callTool({ name: 'get_state', arguments: {} });
            assert.equal(threads(server), threads(plain) + 1);
        } finally {
            await server.close();
            await plain.close();
        }
    } finally {
        rmSync(root, { recursive: true, force: true });
    }
});
