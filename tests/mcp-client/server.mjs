// Starts "radozov mcp" the way an assistant application does and connects the official MCP
// TypeScript SDK client to it over standard input and output. Each start gets its own temporary
// home with a simulated desktop of two displays and one application bundle, and its own settings
// file, so no test touches the user's real settings.
//
//     const server = await startServer(radozov);
//     const result = await server.client.callTool({ name: 'get_state', arguments: {} });
//     await server.close();
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// The packages come from `npm ci` in this folder (scripts/deps runs it); without them the test
// fails with the reason instead of passing unrun.
async function sdk() {
    try {
        const { Client } = await import('@modelcontextprotocol/sdk/client/index.js');
        const { StdioClientTransport } = await import('@modelcontextprotocol/sdk/client/stdio.js');
        const types = await import('@modelcontextprotocol/sdk/types.js');
        return { Client, StdioClientTransport, types };
    } catch (error) {
        throw new Error(
            `the MCP SDK client is not installed (${error.message}); run scripts/deps, which ` +
                'runs npm ci in tests/mcp-client');
    }
}

export const displayOne = '11111111-1111-4111-8111-111111111111';
export const displayTwo = '22222222-2222-4222-8222-222222222222';

function makeHome() {
    const root = mkdtempSync(join(tmpdir(), 'moorlane-mcp-client-'));
    const home = join(root, 'home');
    mkdirSync(join(home, 'Documents'), { recursive: true });
    mkdirSync(join(home, 'Applications/Atlas.app/Contents'), { recursive: true });
    writeFileSync(
        join(home, 'Applications/Atlas.app/Contents/Info.plist'),
        '<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>' +
            '<key>CFBundleIdentifier</key><string>org.example.atlas</string></dict></plist>');
    mkdirSync(join(home, '.config/Moorlane'), { recursive: true });
    writeFileSync(
        join(home, '.config/Moorlane/simulated-desktop.json'),
        JSON.stringify({
            displays: [
                { id: 1, uuid: displayOne, name: 'Studio', main: true,
                  frame: { x: 0, y: 0, width: 1600, height: 1000 } },
                { id: 2, uuid: displayTwo, name: 'Side',
                  frame: { x: 1600, y: 0, width: 1200, height: 800 } },
            ],
            mainDisplayID: 1,
            systemDock: { pid: 0, display: 2 },
        }));
    return { root, home };
}

// The radozov link given on the command line (CTest passes the built one).
export function radozovPath() {
    const path = process.argv[2];
    if (!path) {
        throw new Error('usage: node <test>.mjs <path of the radozov link>');
    }
    return path;
}

export async function startServer(radozov, { extraArguments = [] } = {}) {
    const { Client, StdioClientTransport, types } = await sdk();
    const { root, home } = makeHome();
    const settingsFile = join(root, 'settings.tabs-v4.json');
    const transport = new StdioClientTransport({
        command: radozov,
        args: ['mcp', '--settings-file', settingsFile, ...extraArguments],
        env: { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, '.config') },
        stderr: 'pipe',
    });
    let log = '';
    transport.stderr.on('data', (chunk) => {
        log += chunk.toString();
    });
    const transportErrors = [];
    const client = new Client({ name: 'moorlane-tests', version: '1.0.0' }, { capabilities: {} });
    client.onerror = (error) => transportErrors.push(error);
    await client.connect(transport);
    return {
        client,
        transport,
        types,
        settingsFile,
        home,
        log: () => log,
        transportErrors,
        // Ends the input; the server must then exit by itself with status 0. The wait is long
        // because a sanitizer build checks its memory at exit, slowly on a busy machine; the
        // client closes with the process.
        async close() {
            const child = transport._process;
            try {
                if (child && child.exitCode === null && child.signalCode === null) {
                    const closed = new Promise((resolve) => child.once('close', resolve));
                    const limit = setTimeout(() => child.kill('SIGKILL'), 120000);
                    child.stdin.end();
                    await closed;
                    clearTimeout(limit);
                }
            } finally {
                rmSync(root, { recursive: true, force: true });
            }
            if (child && (child.exitCode !== 0 || child.signalCode !== null)) {
                throw new Error(
                    `radozov mcp ended with status ${child.exitCode}, signal ${child.signalCode}`);
            }
        },
    };
}
