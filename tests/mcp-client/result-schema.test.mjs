// Every result a tool returns, success and failure, must match the output schema every tool
// declares (the control result's schema), checked with Ajv in strict mode: a client that compiles
// that schema rejects a result whose payload reuses a result key ("ok", "error", ...) with
// another type. The calls come from operation-calls.json; every tool is also called with an
// argument it does not know.
//
//     node result-schema.test.mjs build/test/radozov
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import Ajv from 'ajv';

import { radozovPath, startServer } from './server.mjs';

const radozov = radozovPath();
const fixture = JSON.parse(
    readFileSync(new URL('./operation-calls.json', import.meta.url), 'utf8'));

test('every result of every tool validates against the declared output schema', async () => {
    const server = await startServer(radozov);
    const { client, types } = server;
    // The raw result, so that this test and not the SDK judges the structured content.
    const call = (name, args) =>
        client.request({ method: 'tools/call', params: { name, arguments: args } },
                       types.CallToolResultSchema);
    try {
        const { tools } = await client.listTools();
        const schema = tools[0].outputSchema;
        const ajv = new Ajv({ strict: true, allErrors: true });
        assert.equal(ajv.validateSchema(schema), true, ajv.errorsText());
        const validate = ajv.compile(schema);
        // Input schemas use type unions, which strict mode allows only when asked to.
        const inputs = new Ajv({ strict: true, allowUnionTypes: true });
        for (const tool of tools) {
            assert.deepEqual(tool.outputSchema, schema, tool.name);
            assert.doesNotThrow(() => inputs.compile(tool.inputSchema), tool.name);
        }

        const faults = [];
        const check = (label, result, expectOk) => {
            const content = result.structuredContent;
            if (!validate(content)) {
                faults.push(`${label}: ${ajv.errorsText(validate.errors)} in ${JSON.stringify(content)}`);
                return;
            }
            if (content.ok !== expectOk || result.isError !== !expectOk) {
                faults.push(`${label}: expected ok ${expectOk}, got ${JSON.stringify(content)}`);
            }
        };

        let exported = fixture.exampleExport;
        const resolve = (value) => {
            if (value === '$exported') {
                return exported;
            }
            if (typeof value === 'string' && value.startsWith('$HOME')) {
                return server.home + value.slice('$HOME'.length);
            }
            return value;
        };
        const covered = new Set();
        for (const [index, entry] of fixture.calls.entries()) {
            const args = Object.fromEntries(
                Object.entries(entry.arguments).map(([key, value]) => [key, resolve(value)]));
            const result = await call(entry.name, args);
            const content = result.structuredContent;
            check(`call ${index + 1} (${entry.name})`, result, entry.ok);
            if (entry.ok) {
                covered.add(entry.name);
            }
            if (entry.name === 'export_settings' && content?.ok) {
                exported = content.document;
            }
        }

        for (const tool of tools) {
            check(`${tool.name} with an unknown argument`,
                  await call(tool.name, { no_such_argument: 1 }), false);
            if (!covered.has(tool.name)) {
                faults.push(`${tool.name}: no successful call in operation-calls.json`);
            }
        }
        assert.deepEqual(faults, []);
    } finally {
        await server.close();
    }
});
