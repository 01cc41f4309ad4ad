// tests/publish/ssh_server.mjs -- Debian's OpenSSH server (/usr/sbin/sshd)
// for the publish test and the benchmark: on 127.0.0.1 at a free port, for
// the user who runs it, with its own host key and user keys in the folder
// given, and no system configuration read or changed. The server's SFTP
// side logs every file it opens (sftp.log) and writes its process id
// (sftp-server.pid); while the file `stallMarker` names exists, each new
// SFTP server stops itself (SIGSTOP) as it starts, so that the connection
// lives and nothing answers. An "sftp" in the folder's bin
// hands the real client a configuration of that folder (the key, the known
// host; nothing of ~/.ssh) named by PAGLOOM_TEST_SSH_CONFIG. As root, sshd
// wants its empty run folder /run/sshd, which the package's service would
// make; it is made when missing.
//
//   node ssh_server.mjs FOLDER
//       Starts the server, prints one line of JSON (port, and the
//       environment for a publish that logs in), and runs until its
//       standard input ends.
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {waitUntil} from '../browser/support.mjs';

function freePort() {
    return new Promise((resolve) => {
        const server = net.createServer();
        server.listen(0, '127.0.0.1', () => {
            const {port} = server.address();
            server.close(() => resolve(port));
        });
    });
}

export async function startSshServer(folder) {
    const key = (name) => {
        execFileSync('ssh-keygen', ['-q', '-t', 'ed25519', '-N', '', '-C', name, '-f', path.join(folder, name)]);
        return path.join(folder, name);
    };
    const hostKey = key('host_key');
    const userKey = key('user_key');
    const otherKey = key('other_key');
    fs.copyFileSync(`${userKey}.pub`, path.join(folder, 'authorized_keys'));
    const log = path.join(folder, 'sftp.log');
    const serverPid = path.join(folder, 'sftp-server.pid');
    const subsystem = path.join(folder, 'sftp-server.sh');
    const stallMarker = path.join(folder, 'stall');
    fs.writeFileSync(subsystem, `#!/bin/sh\necho $$ > '${serverPid}'\n[ -e '${stallMarker}' ] && kill -STOP $$\nexec /usr/lib/openssh/sftp-server -e -l INFO 2>>'${log}'\n`, {mode: 0o755});
    const port = await freePort();
    const config = path.join(folder, 'sshd_config');
    fs.writeFileSync(config, [
        `Port ${port}`, 'ListenAddress 127.0.0.1', `HostKey ${hostKey}`,
        `AuthorizedKeysFile ${path.join(folder, 'authorized_keys')}`, `PidFile ${path.join(folder, 'sshd.pid')}`,
        'UsePAM no', 'StrictModes no', 'PasswordAuthentication no', 'KbdInteractiveAuthentication no',
        'PermitRootLogin prohibit-password', `Subsystem sftp ${subsystem}`, 'LogLevel INFO', ''].join('\n'));
    if (process.getuid() === 0 && !fs.existsSync('/run/sshd')) fs.mkdirSync('/run/sshd', {mode: 0o755});
    const sshd = spawn('/usr/sbin/sshd', ['-D', '-e', '-f', config], {stdio: ['ignore', 'ignore', 'pipe']});
    let sshdLog = '';
    sshd.stderr.on('data', (data) => { sshdLog += data.toString(); });
    await waitUntil(() => sshdLog.includes('Server listening'), 10000, `sshd listening: ${sshdLog}`, 1);
    // The client's configurations: the known host, or none; the user's key
    // or one the server does not know.
    const known = path.join(folder, 'known_hosts');
    fs.writeFileSync(known, `[127.0.0.1]:${port} ${fs.readFileSync(`${hostKey}.pub`, 'utf8')}`);
    fs.writeFileSync(path.join(folder, 'unknown_hosts'), '');
    const clientConfig = (name, identity, knownHosts) => {
        const file = path.join(folder, `${name}.ssh_config`);
        fs.writeFileSync(file, ['Host *', `  IdentityFile ${identity}`, '  IdentitiesOnly yes',
                                `  UserKnownHostsFile ${knownHosts}`, '  GlobalKnownHostsFile /dev/null',
                                '  StrictHostKeyChecking yes', ''].join('\n'));
        return file;
    };
    const bin = path.join(folder, 'bin');
    fs.mkdirSync(bin);
    const realSftp = execFileSync('sh', ['-c', 'command -v sftp']).toString().trim();
    fs.writeFileSync(path.join(bin, 'sftp'), `#!/bin/sh\nexec '${realSftp}' -F "$PAGLOOM_TEST_SSH_CONFIG" "$@"\n`, {mode: 0o755});
    const env = (config) => {
        const result = {PATH: `${bin}:${process.env.PATH}`, PAGLOOM_TEST_SSH_CONFIG: config, SSH_AUTH_SOCK: ''};
        return result;
    };
    return {
        port,
        sshd,
        log,
        serverPid,
        stallMarker,
        good: env(clientConfig('good', userKey, known)),
        unknownHost: env(clientConfig('unknown', userKey, path.join(folder, 'unknown_hosts'))),
        refused: env(clientConfig('refused', otherKey, known)),
        noClient: {PATH: '/nonexistent', SSH_AUTH_SOCK: ''},
        logSize: () => (fs.existsSync(log) ? fs.statSync(log).size : 0),
        // The files opened for writing since the log had that size.
        writtenSince: (size) => {
            const text = fs.existsSync(log) ? fs.readFileSync(log).subarray(size).toString('utf8') : '';
            return [...text.matchAll(/^open "(.*)" flags WRITE/gm)].map((m) => m[1]);
        },
        // The names that files were renamed to since then.
        renamedSince: (size) => {
            const text = fs.existsSync(log) ? fs.readFileSync(log).subarray(size).toString('utf8') : '';
            return [...text.matchAll(/^posix-rename old ".*" new "(.*)"$/gm)].map((m) => m[1]);
        },
    };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
    const folder = path.resolve(process.argv[2]);
    fs.mkdirSync(folder, {recursive: true});
    const server = await startSshServer(folder);
    console.log(JSON.stringify({port: server.port, env: server.good, log: server.log}));
    process.stdin.resume();
    process.stdin.on('end', () => {
        server.sshd.kill('SIGTERM');
        process.exit(0);
    });
}
