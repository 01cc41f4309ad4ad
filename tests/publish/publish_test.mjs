// tests/publish/publish_test.mjs -- the publish command (5) of the real
// program, to a folder or to a real OpenSSH server.
//
//   node publish_test.mjs --program PATH --target folder|sftp [--wine WINE_ENV_SH]
//
// Lays out a new project with the program (command 2) with pictures whose
// names hold spaces, quotes and "#", a picture no page links and a page
// that is removed later, then publishes it and checks, in order: "5 -n"
// lists everything and sends nothing; the first publish leaves exactly the
// site's files (what the build wrote and every project file a written page
// links), byte for byte, and never the script or the templates; a second
// sends nothing; one changed page sends only that page; a removed block's
// page is removed; a file deleted and one changed by hand on the target are
// sent again; the script named bare, with its folder, through ".." or
// absolute (typed or on the command line) publishes; a publish cut off in the middle (the program killed, or the
// server's side of the connection) leaves every file whole and the next
// completes it; a build with a problem sends nothing; with SITEURL: the
// sitemap, the feed and robots.txt are listed and sent. Over SFTP, an
// unknown host key, a refused login and a missing client end with their
// messages and status 1 and send nothing, and the server's log shows which
// files were written.
//
// --target sftp starts Debian's OpenSSH server on 127.0.0.1
// (ssh_server.mjs). With --wine, PATH is pagloom-console.exe under Wine (folder
// target only: no OpenSSH client runs under Wine).
import {spawn} from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {createChecks, expect, parseArguments, sleep, waitUntil} from '../browser/support.mjs';
import {startSshServer} from './ssh_server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const kExamplePictures = path.resolve(here, '..', '..', 'examples', 'pictures');
const kSent = /^sent (.*) \(\d+ bytes?\)$/gm;
const kRemoved = /^removed (.*)$/gm;

const kUsage = 'usage: node publish_test.mjs --program PATH --target folder|sftp [--wine WINE_ENV_SH]';

function readOptions(argv) {
    const options = parseArguments(argv, {program: '', wine: '', target: ''}, {
        '--program': ['program', path.resolve],
        '--wine': ['wine', path.resolve],
        '--target': ['target', (value) => value],
    }, kUsage);
    if (!options.program || !['folder', 'sftp'].includes(options.target)) throw new Error(kUsage);
    return options;
}

// --- the program ----------------------------------------------------------------

function startProgram(options, folder, input, env = {}, programArgs = []) {
    const command = options.wine ? options.wine : options.program;
    const args = [...(options.wine ? ['run', options.program] : []), ...programArgs];
    const child = spawn(command, args, {cwd: folder, env: {...process.env, ...env}, stdio: ['pipe', 'pipe', 'pipe']});
    const session = {child, out: '', err: '', status: null};
    child.stdout.on('data', (data) => { session.out += data.toString('utf8').replace(/\r\n/g, '\n'); });
    child.stderr.on('data', (data) => { session.err += data.toString('utf8').replace(/\r\n/g, '\n'); });
    session.ended = new Promise((resolve) => child.on('exit', (code) => {
        session.status = code;
        resolve(code);
    }));
    // No input: the caller writes the commands, and ends them.
    if (input !== null) child.stdin.end(input);
    return session;
}

async function runProgram(options, folder, input, env = {}, programArgs = []) {
    const session = startProgram(options, folder, input, env, programArgs);
    await Promise.race([session.ended, sleep(120000)]);
    if (session.status === null) {
        session.child.kill('SIGKILL');
        throw new Error(`no end within 120 s:\n${session.out}${session.err}`);
    }
    session.sent = [...session.out.matchAll(kSent)].map((m) => m[1]);
    session.removed = [...session.out.matchAll(kRemoved)].map((m) => m[1]);
    return session;
}

const said = (session) => `status ${session.status}\n--- out\n${session.out}--- err\n${session.err}`;

// The number of the build that the preview at the port serves, from the
// reload script it adds to the index.
function servedBuild(port) {
    return new Promise((resolve, reject) => {
        http.get({host: '127.0.0.1', port, path: '/index.html'}, (response) => {
            let body = '';
            response.on('data', (data) => { body += data; });
            response.on('end', () => {
                const match = body.match(/data-build="(\d+)"/);
                if (match) resolve(Number(match[1]));
                else reject(new Error(`no build number in ${body.slice(0, 200)}`));
            });
        }).on('error', reject);
    });
}

// --- the project ------------------------------------------------------------------

// A new project ("2") that builds without warnings, with pictures of
// awkward names on a page of their own and a page to remove later.
async function makeProject(options, folder) {
    const session = await runProgram(options, folder, '2\nsite\nq\n');
    expect(/created in\n/.test(session.out), `no new project:\n${said(session)}`);
    for (const picture of fs.readdirSync(kExamplePictures))
        fs.copyFileSync(path.join(kExamplePictures, picture), path.join(folder, 'img', picture));
    const logo = path.join(kExamplePictures, 'MySoft1_logo.png');
    for (const name of ['Odd_logo.png', 'Extra_logo.png', 'unlinked.png', 'Odd_img1 it\'s #1.png'])
        fs.copyFileSync(logo, path.join(folder, 'img', name));
    // No quote in a Windows name.
    if (!options.wine) fs.copyFileSync(logo, path.join(folder, 'img', 'Odd_img2 say "hi" #2.png'));
    for (const name of ['MySoft1', 'MySoft2', 'MySoft3'])
        fs.writeFileSync(path.join(folder, 'zip', `${name}.zip`), `PK\x05\x06${name}` + '\0'.repeat(18), 'latin1');
    const script = path.join(folder, 'site.build.txt');
    const text = fs.readFileSync(script, 'latin1');
    fs.writeFileSync(script, text.replace('# END OF SCRIPT',
        'PAGENAME:Odd\r\nOdd text\r\nINLINEIMAGE\r\n#####\r\nPAGENAME:Extra\r\nExtra text\r\n#####\r\n# END OF SCRIPT'), 'latin1');
}

function editScript(folder, from, to) {
    const script = path.join(folder, 'site.build.txt');
    const text = fs.readFileSync(script, 'latin1');
    expect(text.includes(from), `the script has no ${from}`);
    fs.writeFileSync(script, text.replace(from, to), 'latin1');
}

// What the site is, worked out from the pages the build wrote: the index,
// page1.html up to the number of PAGENAME: lines, and every file of the
// project that their src and href addresses name.
function expectedSite(folder) {
    const script = fs.readFileSync(path.join(folder, 'site.build.txt'), 'latin1');
    const pages = (script.match(/PAGENAME:/g) || []).length;
    const written = ['index.html'];
    for (let n = 1; n <= pages; n += 1) written.push(`page${n}.html`);
    const site = new Set(written);
    for (const page of written) {
        const html = fs.readFileSync(path.join(folder, page), 'utf8');
        for (const match of html.matchAll(/\b(?:src|href)\s*=\s*"([^"]*)"/gi)) {
            let address = match[1];
            if (/^[a-z][a-z0-9+.-]*:/i.test(address) || /^[/#?]/.test(address)) continue;
            address = decodeURIComponent(address.replace(/[?#].*$/, ''));
            if (!address || address.endsWith('/')) continue;
            const file = path.join(folder, address);
            if (fs.existsSync(file) && fs.statSync(file).isFile()) site.add(address);
        }
        // The pictures the build lists from img are written as their names
        // are, quotes and "#" too.
        for (const match of html.matchAll(/<img src="(img\/[^\n]*?)" alt="">/g)) {
            if (fs.existsSync(path.join(folder, match[1]))) site.add(match[1]);
        }
    }
    return site;
}

// Every file below the folder by its relative name with "/".
function readTree(folder) {
    const tree = new Map();
    const walk = (dir, prefix) => {
        if (!fs.existsSync(dir)) return;
        for (const entry of fs.readdirSync(dir, {withFileTypes: true})) {
            const full = path.join(dir, entry.name);
            if (entry.isDirectory()) walk(full, `${prefix}${entry.name}/`);
            else tree.set(`${prefix}${entry.name}`, fs.readFileSync(full));
        }
    };
    walk(folder, '');
    return tree;
}

// The target holds exactly the site's files, as the project holds them,
// and the list.
function expectExactSite(project, remote) {
    const site = expectedSite(project);
    const tree = readTree(remote);
    const names = [...tree.keys()].filter((name) => name !== '.pagloom-published').sort();
    expect(JSON.stringify(names) === JSON.stringify([...site].sort()),
           `the target holds\n  ${names.join('\n  ')}\nthe site is\n  ${[...site].sort().join('\n  ')}`);
    for (const name of names) {
        expect(tree.get(name).equals(fs.readFileSync(path.join(project, name))), `${name} differs`);
    }
    expect(tree.has('.pagloom-published'), 'no .pagloom-published');
    return site;
}

// Each file's identity and time, to tell which ones a publish replaced.
function stamps(remote) {
    const result = new Map();
    for (const name of readTree(remote).keys()) {
        const info = fs.statSync(path.join(remote, name), {bigint: true});
        result.set(name, `${info.ino}:${info.mtimeNs}`);
    }
    return result;
}

function replaced(before, after) {
    return [...after.keys()].filter((name) => before.get(name) !== after.get(name)).sort();
}

// --- a hostile project, target and day ------------------------------------------

function editHeader(project, addition) {
    const header = path.join(project, 'templates', 'site.header.html');
    const text = fs.readFileSync(header, 'latin1');
    fs.writeFileSync(header, text.replace('</head>', `${addition}</head>`), 'latin1');
    return () => fs.writeFileSync(header, text, 'latin1');
}

// The steps that turn a project folder, a target shared with others and a
// careless day against the author; each leaves the project and the target
// as it found them, in step.
async function checkHostile(options, checks, {project, remote, parent, target, publish, server}) {
    const links = !options.wine;  // no symbolic links, nor line ends in names, under Wine
    const outside = path.join(parent, 'outside');
    fs.mkdirSync(outside);

    if (links) {
        await checks.step('a folder name with a line end runs no command, is warned of and not published', async () => {
            const odd = 'css\n!cd;id>PWNED #';
            const pwned = [path.join(os.homedir(), 'PWNED'), path.join(project, 'PWNED'), path.join(project, 'css')];
            for (const file of pwned) fs.rmSync(file, {force: true, recursive: true});
            fs.mkdirSync(path.join(project, odd));
            fs.writeFileSync(path.join(project, odd, 'style.css'), 'body{}');
            fs.writeFileSync(path.join(project, 'img', 'x\n!id>PWNED_screenshot9.png'), 'png');
            const restore = editHeader(project, '<link rel="stylesheet" href="css%0A!cd;id>PWNED %23/style.css">');
            try {
                for (const input of ['5 -n\nsite.build.txt\n', '5\nsite.build.txt\n']) {
                    const session = await publish(input);
                    expect(session.status === 0, said(session));
                    expect(session.out.includes('css[control character 10]!cd;id>PWNED #/style.css (page1.html) is not published: its name holds a control character'), said(session));
                    for (const file of pwned) expect(!fs.existsSync(file), `${file} appeared:\n${said(session)}`);
                }
                expect(readTree(remote).size > 0 && [...readTree(remote).keys()].every((name) => !name.includes('\n')), 'a name with a line end was published');
            } finally {
                restore();
                fs.rmSync(path.join(project, odd), {recursive: true});
                fs.rmSync(path.join(project, 'img', 'x\n!id>PWNED_screenshot9.png'));
            }
            expectExactSite(project, remote);
        });

        await checks.step('a link in the project that leads out of it is not published', async () => {
            fs.writeFileSync(path.join(outside, 'id_ed25519'), 'PRIVATE KEY');
            fs.symlinkSync(outside, path.join(project, 'img', 'keys'));
            const restore = editHeader(project, '<link rel="icon" href="img/keys/id_ed25519">');
            try {
                const session = await publish();
                expect(session.status === 0, said(session));
                expect(session.out.includes('img/keys/id_ed25519 leads out of the project folder: not published'), said(session));
                expect(!fs.existsSync(path.join(remote, 'img', 'keys')), 'the key was published');
            } finally {
                restore();
                fs.rmSync(path.join(project, 'img', 'keys'));
            }
            expect((await publish()).status === 0, 'the publish after');
        });

        await checks.step('a link on the target is never written through; a publish that meets one stops', async () => {
            const victim = path.join(outside, 'victim.txt');
            fs.writeFileSync(victim, 'the outside file');
            // The temporary name an earlier publish would have used, made ready.
            fs.symlinkSync(victim, path.join(remote, '.page1.html.pagloom-tmp'));
            editScript(project, 'Odd text, changed', 'Odd text, changed once more');
            let session = await publish();
            expect(session.status === 0, said(session));
            expect(fs.readFileSync(victim, 'utf8') === 'the outside file', 'the outside file was written');
            expect(!fs.lstatSync(path.join(remote, 'page4.html')).isSymbolicLink(), 'page4.html is a link');
            // A page's place, and a folder, made links to outside.
            for (const [name, link] of [['page4.html', victim], ['zip', outside]]) {
                const place = path.join(remote, name);
                const away = `${place}.away`;
                fs.renameSync(place, away);
                fs.symlinkSync(link, place);
                editScript(project, 'Odd text, changed once more', 'Odd text, changed');
                fs.writeFileSync(path.join(project, 'zip', 'MySoft3.zip'), `PK\x05\x06 ${name}`);
                session = await publish();
                expect(session.status === 1, said(session));
                expect(session.err.includes(`holds a link at ${name}`), said(session));
                expect(fs.readFileSync(victim, 'utf8') === 'the outside file', 'the outside file was written');
                expect(fs.readdirSync(outside).sort().join() === 'id_ed25519,victim.txt', `outside: ${fs.readdirSync(outside)}`);
                fs.rmSync(place);
                fs.renameSync(away, place);
                editScript(project, 'Odd text, changed', 'Odd text, changed once more');
            }
            editScript(project, 'Odd text, changed once more', 'Odd text, changed');
            session = await publish();
            expect(session.status === 0, said(session));
            fs.rmSync(path.join(remote, '.page1.html.pagloom-tmp'), {force: true});
            expectExactSite(project, remote);
        });
    }

    await checks.step('only the files pagloom sent are removed; a list it did not write removes nothing', async () => {
        const site = [...expectedSite(project)];
        const list = path.join(remote, '.pagloom-published');
        const listed = fs.readFileSync(list, 'utf8');
        // A list naming the site's index as "index.html\0zzz", and others'
        // files: not believed in any part.
        const hash = crypto.createHash('sha256').update(fs.readFileSync(path.join(remote, 'index.html'))).digest('hex');
        fs.writeFileSync(path.join(remote, 'keep-me.txt'), 'mine');
        fs.writeFileSync(list, `${listed}${hash} ${fs.statSync(path.join(remote, 'index.html')).size} index.html\0zzz\n` +
                               `${'0'.repeat(64)} 4 keep-me.txt\n`);
        let session = await publish();
        expect(session.status === 0, said(session));
        expect(session.out.includes('is not one pagloom wrote: every file is sent again and none is removed'), said(session));
        expect(session.removed.length === 0 && session.sent.length === site.length, said(session));
        expect(fs.existsSync(path.join(remote, 'keep-me.txt')) && fs.existsSync(path.join(remote, 'index.html')), 'a file was removed');
        // A listed file that someone else has replaced since is kept.
        fs.writeFileSync(list, `${fs.readFileSync(list, 'utf8')}${'0'.repeat(64)} 4 keep-me.txt\n`);
        fs.writeFileSync(path.join(remote, 'keep-me.txt'), 'mine, longer');
        session = await publish();
        expect(session.status === 0, said(session));
        expect(session.out.includes('kept keep-me.txt: it is not the file pagloom sent'), said(session));
        expect(fs.readFileSync(path.join(remote, 'keep-me.txt'), 'utf8') === 'mine, longer', 'keep-me.txt was removed');
        fs.rmSync(path.join(remote, 'keep-me.txt'));
        expect((await publish()).status === 0, 'the publish after');
        expectExactSite(project, remote);
    });

    if (links) {
        await checks.step('names no publish can send are named; a long name and one that is not UTF-8 are sent once', async () => {
            const logo = fs.readFileSync(path.join(project, 'img', 'Odd_logo.png'));
            const extra = [Buffer.from('img/Odd_img3 \xff.png', 'latin1'), Buffer.from(`img/Odd_img4 ${'x'.repeat(240)}.png`)];
            for (const name of extra) fs.writeFileSync(Buffer.concat([Buffer.from(`${project}/`), name]), logo);
            fs.writeFileSync(path.join(project, 'img', 'a*b.png'), logo);
            fs.writeFileSync(path.join(project, '.hidden.css'), 'body{}');
            const restore = editHeader(project, '<link href="img/a*b.png"><link rel="stylesheet" href=".hidden.css">');
            try {
                let session = await publish();
                expect(session.status === 0, said(session));
                expect(session.out.includes('img/a*b.png is not published: its name holds * or ?'), said(session));
                expect(session.out.includes('.hidden.css is a hidden file, which the build does not list and the publish does not send'), said(session));
                for (const name of extra) expect(fs.existsSync(Buffer.concat([Buffer.from(`${remote}/`), name])), `${name} was not sent`);
                session = await publish();
                expect(session.status === 0 && session.out.includes('Nothing to publish'), said(session));
            } finally {
                restore();
                for (const name of extra) fs.rmSync(Buffer.concat([Buffer.from(`${project}/`), name]));
                fs.rmSync(path.join(project, 'img', 'a*b.png'));
                fs.rmSync(path.join(project, '.hidden.css'));
            }
            expect((await publish()).status === 0, 'the publish after');
            expectExactSite(project, remote);
        });
    }

    await checks.step('a name that begins with "-" is sent and removed', async () => {
        fs.writeFileSync(path.join(project, '-lead.png'), 'png');
        const restore = editHeader(project, '<link rel="icon" href="-lead.png">');
        let session = await publish();
        expect(session.status === 0 && session.sent.includes('-lead.png'), said(session));
        expect(fs.readFileSync(path.join(remote, '-lead.png'), 'utf8') === 'png', 'no -lead.png');
        restore();
        session = await publish();
        expect(session.status === 0 && session.removed.includes('-lead.png'), said(session));
        expect(!fs.existsSync(path.join(remote, '-lead.png')), '-lead.png is still there');
        fs.rmSync(path.join(project, '-lead.png'));
        expectExactSite(project, remote);
    });

    await checks.step('an empty script publishes nothing; a publish that removes most of the site asks first', async () => {
        const script = path.join(project, 'site.build.txt');
        const text = fs.readFileSync(script, 'latin1');
        const before = stamps(remote);
        try {
            fs.writeFileSync(script, '');
            let session = await publish();
            expect(session.status === 1 && session.err.includes('nothing published: the script makes no page'), said(session));
            expect(replaced(before, stamps(remote)).length === 0, 'files were replaced');
            // One page left of four: most of the list goes.
            fs.writeFileSync(script, text.replace(/(PAGENAME:[\s\S]*?#{5,}\r?\n)[\s\S]*(# END OF SCRIPT)/, '$1$2'));
            const question = /^This publish removes (\d+) of (\d+) files from .* \(the site now has 1 page; it had 4\)/m;
            session = await publish('5 -n\nsite.build.txt\n');
            expect(session.status === 0 && question.test(session.out), said(session));
            for (const answer of ['', 'n\n']) {
                session = await publish(`5\nsite.build.txt\n${answer}`);
                expect(session.status === 1 && question.test(session.out) && session.out.includes('Go on? [y/N]'), said(session));
                expect(replaced(before, stamps(remote)).length === 0, 'files were replaced');
            }
        } finally {
            fs.writeFileSync(script, text, 'latin1');
        }
        const session = await publish();
        expect(session.status === 0, said(session));
        expectExactSite(project, remote);
    });

    await checks.step('one publish at a time: another run\'s lock stops a publish; a lock not refreshed for a minute is taken over', async () => {
        const lock = path.join(remote, '.pagloom-lock');
        const now = Math.floor(Date.now() / 1000);
        editScript(project, 'Odd text, changed', 'Odd text, changed by two');
        try {
            fs.mkdirSync(lock);
            fs.writeFileSync(path.join(lock, 'owner'), `pid 1 on elsewhere since 2027-01-04T10:00:00Z\nrefreshed ${now}\n`);
            const before = stamps(remote);
            let session = await publish();
            expect(session.status === 1 && session.err.includes('is being published by another run (pid 1 on elsewhere since 2027-01-04T10:00:00Z)'), said(session));
            expect(replaced(before, stamps(remote)).length === 0, 'files were replaced');
            fs.writeFileSync(path.join(lock, 'owner'), `pid 1 on elsewhere since 2027-01-04T10:00:00Z\nrefreshed ${now - 61}\n`);
            session = await publish();
            expect(session.status === 0 && session.sent.includes('page4.html'), said(session));
            expect(!fs.existsSync(lock), 'the lock is still there');
            // Two projects at once on one target: the second to come stops
            // and changes nothing. The first is held at its question (it
            // would remove most of the site), with the lock taken.
            const twin = path.join(parent, 'twin');
            fs.cpSync(project, twin, {recursive: true});
            const script = path.join(project, 'site.build.txt');
            const text = fs.readFileSync(script, 'latin1');
            fs.writeFileSync(script, text.replace(/(PAGENAME:[\s\S]*?#{5,}\r?\n)[\s\S]*(# END OF SCRIPT)/, '$1$2'), 'latin1');
            const untouched = stamps(remote);
            const first = startProgram(options, project, null, server ? server.good : {});
            first.child.stdin.write('5\nsite.build.txt\n');
            try {
                await waitUntil(() => first.out.includes('Go on? [y/N]'), 60000, 'the first publish\'s question');
                expect(fs.existsSync(path.join(lock, 'owner')), 'no lock while the first publish asks');
                session = await runProgram(options, twin, '5\nsite.build.txt\n', server ? server.good : {});
                expect(session.status === 1 && session.err.includes('is being published by another run (pid '), said(session));
                first.child.stdin.end('n\n');
                await Promise.race([first.ended, sleep(60000)]);
                expect(first.status === 1, `the first publish: status ${first.status}\n${first.out}${first.err}`);
            } finally {
                fs.writeFileSync(script, text, 'latin1');
                if (first.status === null) first.child.kill('SIGKILL');
            }
            expect(replaced(untouched, stamps(remote)).length === 0, 'files were replaced');
            expect(!fs.existsSync(lock), 'the lock is still there');
            fs.rmSync(twin, {recursive: true});
        } finally {
            fs.rmSync(lock, {recursive: true, force: true});
            editScript(project, 'Odd text, changed by two', 'Odd text, changed');
        }
        expect((await publish()).status === 0, 'the publish after');
        expectExactSite(project, remote);
    });

    await checks.step('a blank target file asks for the target; a refused one is not remembered', async () => {
        const file = path.join(project, 'site.publish.txt');
        const kept = fs.readFileSync(file, 'utf8');
        try {
            fs.writeFileSync(file, '  \n');
            let session = await publish(`5\nsite.build.txt\n${target}\n`);
            expect(session.status === 0 && session.out.includes('Nothing to publish'), said(session));
            fs.rmSync(file);
            session = await publish('5\nsite.build.txt\n.\n');
            expect(session.status === 1 && session.err.includes('is the project folder itself'), said(session));
            expect(!fs.existsSync(file), 'the refused target was remembered');
        } finally {
            fs.writeFileSync(file, kept);
        }
    });
}

// --- the checks ---------------------------------------------------------------------

async function checkPublish(options, checks) {
    const parent = fs.mkdtempSync(path.join(os.tmpdir(), `pagloom-publish-${options.target}-`));
    const project = path.join(parent, 'project');
    const remote = path.join(parent, 'remote site');
    fs.mkdirSync(project);
    let server = null;
    try {
        await makeProject(options, project);
        let env = {};
        let target = '../remote site';
        if (options.target === 'sftp') {
            server = await startSshServer(fs.mkdtempSync(path.join(parent, 'ssh-')));
            env = server.good;
            target = `sftp://${os.userInfo().username}@127.0.0.1:${server.port}/${remote}`;
        }
        const publish = (input = '5\nsite.build.txt\n', runEnv = env) => runProgram(options, project, input, runEnv);
        const logMark = () => (server ? server.logSize() : 0);
        // What the server's log shows as written, as names of the target.
        const onTarget = (paths) => paths.map((p) => path.relative(remote, p).split(path.sep).join('/')).sort();
        // The lock's own files aside.
        const ofSite = (names) => names.filter((name) => !name.startsWith('.pagloom-lock/'));
        const writtenOnServer = (mark) => (server ? ofSite(onTarget(server.writtenSince(mark))) : null);
        // Every file is written under a fresh temporary name of its own
        // and renamed over its place.
        const expectWritten = (mark, names) => {
            if (!server) return;
            const written = writtenOnServer(mark);
            const renamed = ofSite(onTarget(server.renamedSince(mark)));
            expect(JSON.stringify(renamed) === JSON.stringify([...names].sort()), `the server renamed ${JSON.stringify(renamed)}, not ${JSON.stringify(names)}`);
            expect(written.length === names.length && written.every((name) => /(^|\/)\.[0-9a-f]{16}\.pagloom-tmp$/.test(name)),
                   `the server wrote ${JSON.stringify(written)}`);
        };

        await checks.step('5 -n asks for the target, remembers it, lists every file and sends nothing', async () => {
            const mark = logMark();
            const session = await publish(`5 -n\nsite.build.txt\n${target}\n`);
            expect(session.status === 0, said(session));
            expect(fs.readFileSync(path.join(project, 'site.publish.txt'), 'utf8') === `${target}\n`, 'site.publish.txt');
            const site = expectedSite(project);
            const listed = [...session.out.matchAll(/^would send (.*) \(\d+ bytes?\)$/gm)].map((m) => m[1]).sort();
            expect(JSON.stringify(listed) === JSON.stringify([...site].sort()), `listed ${listed}`);
            expect(new RegExp(`^Would publish ${site.size} files \\(\\d+ bytes\\), remove 0, to `, 'm').test(session.out), said(session));
            expect(readTree(remote).size === 0, 'the target holds files');
            expect(!server || writtenOnServer(mark).length === 0, 'the server wrote files');
        });

        let site = null;
        await checks.step('the first publish leaves exactly the site, byte for byte, the odd names intact', async () => {
            const session = await publish();
            expect(session.status === 0, said(session));
            site = expectExactSite(project, remote);
            const bytes = [...site].reduce((sum, name) => sum + fs.statSync(path.join(project, name)).size, 0);
            const shownTarget = target.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
            expect(new RegExp(`^Published ${site.size} files \\(${bytes} bytes\\), removed 0, to ${shownTarget} in \\d+\\.\\d s$`, 'm').test(session.out), said(session));
            expect(session.sent[session.sent.length - 1] === 'index.html', `index.html not last: ${session.sent}`);
            const firstPage = session.sent.findIndex((name) => name.endsWith('.html'));
            expect(session.sent.slice(firstPage).every((name) => name.endsWith('.html')), `pictures after pages: ${session.sent}`);
            const odd = ["img/Odd_img1 it's #1.png", 'jquery.anchor.js', 'zip/MySoft1.zip', 'img/MySoft1_screenshot1.png'];
            if (!options.wine) odd.push('img/Odd_img2 say "hi" #2.png');
            for (const name of odd) expect(site.has(name), `the site has no ${name}`);
            for (const name of ['site.build.txt', 'site.publish.txt', 'templates/site.header.html', 'img/unlinked.png'])
                expect(!fs.existsSync(path.join(remote, name)), `${name} was published`);
        });

        // Files of others on the target, enough that its listing is longer
        // than a pipe holds.
        await checks.step("a second publish sends nothing and leaves others' files alone", async () => {
            const others = [];
            for (let n = 0; n < 2500; n += 1) {
                const name = path.join(remote, 'img', `someone else's file ${n}.txt`);
                fs.writeFileSync(name, `${n}`);
                others.push(name);
            }
            const before = stamps(remote);
            const mark = logMark();
            const session = await publish();
            expect(session.status === 0, said(session));
            expect(session.out.includes(`Nothing to publish: ${target} is up to date\n`), said(session));
            expect(replaced(before, stamps(remote)).length === 0, 'files were replaced');
            expectWritten(mark, []);
            for (const name of others) fs.rmSync(name);
        });

        await checks.step('one changed page sends that page only', async () => {
            editScript(project, 'Odd text', 'Odd text, changed');
            const page = `page${expectedSite(project).has('page4.html') ? 4 : 0}.html`;
            const before = stamps(remote);
            const mark = logMark();
            const session = await publish();
            expect(session.status === 0, said(session));
            expect(JSON.stringify(session.sent) === JSON.stringify([page]), said(session));
            expect(JSON.stringify(replaced(before, stamps(remote))) === JSON.stringify(['.pagloom-published', page].sort()), `replaced ${replaced(before, stamps(remote))}`);
            expectWritten(mark, [page, '.pagloom-published']);
            expectExactSite(project, remote);
        });

        await checks.step("a removed block's page is removed from the target", async () => {
            editScript(project, 'PAGENAME:Extra\r\nExtra text\r\n#####\r\n', '');
            const session = await publish();
            expect(session.status === 0, said(session));
            expect(session.removed.includes('page5.html'), said(session));
            expect(session.sent.includes('index.html'), said(session));
            expect(!fs.existsSync(path.join(remote, 'page5.html')), 'page5.html is still there');
            expect(fs.existsSync(path.join(project, 'page5.html')), "the project's own page5.html was removed");
            expectExactSite(project, remote);
        });

        await checks.step('files deleted or changed by hand on the target are sent again', async () => {
            fs.rmSync(path.join(remote, 'img', 'MySoft1_logo.png'));
            fs.writeFileSync(path.join(remote, 'zip', 'MySoft1.zip'), 'changed by hand');
            const mark = logMark();
            const session = await publish();
            expect(session.status === 0, said(session));
            expect(JSON.stringify(session.sent.sort()) === JSON.stringify(['img/MySoft1_logo.png', 'zip/MySoft1.zip']), said(session));
            expectWritten(mark, ['img/MySoft1_logo.png', 'zip/MySoft1.zip', '.pagloom-published']);
            expectExactSite(project, remote);
        });

        // The script named every way a user names it: bare, relative with
        // folders, absolute, typed at "5" or given on the command line; under
        // Wine with "\\" and with "/" as Windows takes both.
        await checks.step('a script named with its folder, relative or absolute, publishes', async () => {
            const script = path.join(project, 'site.build.txt');
            const forms = [
                ['bare', project, 'site.build.txt'],
                ['relative with a folder', parent, 'project/site.build.txt'],
                ['relative through ..', path.join(project, 'img'), '../site.build.txt'],
                ['absolute', os.tmpdir(), script],
            ];
            if (options.wine) {
                const windows = `Z:${script.split('/').join('\\')}`;
                forms.push(['relative with "\\"', parent, 'project\\site.build.txt'],
                           ['absolute with "\\"', os.tmpdir(), windows],
                           ['absolute with "/" after the drive', os.tmpdir(), `Z:${script}`]);
            }
            let text = 'Odd text, changed';
            try {
                for (const [form, cwd, scriptPath] of forms) {
                    for (const onCommandLine of [false, true]) {
                        const next = `Odd text, ${form}${onCommandLine ? ' (command line)' : ''}`;
                        editScript(project, text, next);
                        text = next;
                        const session = onCommandLine
                            ? await runProgram(options, cwd, '5\n', env, [scriptPath])
                            : await runProgram(options, cwd, `5\n${scriptPath}\n`, env);
                        expect(session.status === 0 && session.sent.includes('page4.html'), `${form}${onCommandLine ? ' on the command line' : ''}: ${said(session)}`);
                        expectExactSite(project, remote);
                    }
                }
            } finally {
                editScript(project, text, 'Odd text, changed');
            }
            expect((await publish()).status === 0, 'the publish back');
        });

        // A publish while the project is served builds as the preview
        // rebuilds (under its pages' lock), and the open pages are told of
        // that build; it publishes what that build wrote.
        await checks.step('a publish while serving builds through the preview and publishes that build', async () => {
            const session = startProgram(options, project, null, {...env, PAGLOOM_NO_BROWSER: '1'}, ['site.build.txt']);
            let edited = false;
            try {
                session.child.stdin.write('4\n');
                const serving = /^Serving http:\/\/127\.0\.0\.1:(\d+)\/ \(q to stop\)$/m;
                await waitUntil(() => serving.test(session.out), 60000, 'the preview serving');
                const port = Number(session.out.match(serving)[1]);
                const before = await servedBuild(port);
                const ends = (count) => (session.out.match(/^(Published|Nothing to publish)/gm) || []).length >= count;
                session.child.stdin.write('5\n');
                await waitUntil(() => ends(1) || session.err.includes('Publish failed'), 60000, 'the publish of the served site');
                expect(session.out.includes(`Nothing to publish: ${target} is up to date\n`), said(session));
                expect(await servedBuild(port) === before + 1, `the publish's build was not announced:\n${said(session)}`);
                editScript(project, 'Odd text, changed', 'Odd text, published while served');
                edited = true;
                session.child.stdin.write('5\n');
                await waitUntil(() => ends(2) || session.err.includes('Publish failed'), 60000, 'the second publish of the served site');
                expect(/^sent page4\.html /m.test(session.out), said(session));
                expect(fs.readFileSync(path.join(remote, 'page4.html'), 'latin1').includes(' text, published while served'), 'the page published is not the one built');
                session.child.stdin.end('q\n');
                await Promise.race([session.ended, sleep(60000)]);
                expect(session.status === 0, said(session));
            } finally {
                if (session.status === null) session.child.kill('SIGKILL');
                if (edited) editScript(project, 'Odd text, published while served', 'Odd text, changed');
            }
            expect((await publish()).status === 0, 'the publish back');
            expectExactSite(project, remote);
        });

        await checks.step('a publish cut off in the middle leaves every file whole; the next completes it', async () => {
            const footer = path.join(project, 'templates', 'site.footer.html');
            fs.writeFileSync(footer, fs.readFileSync(footer, 'latin1').replace('</body>', '<!-- new footer --></body>'), 'latin1');
            const partial = () => fs.existsSync(path.join(remote, 'zip')) &&
                fs.readdirSync(path.join(remote, 'zip')).some((name) => name.endsWith('.pagloom-tmp'));
            // A folder takes the archive quickly: a publish that ends before
            // its temporary file is seen is made again with a new archive.
            let old = null;
            let session = null;
            for (let attempt = 0; attempt < 5; attempt += 1) {
                old = readTree(remote);
                fs.writeFileSync(path.join(project, 'zip', 'MySoft2.zip'), crypto.randomBytes(48 << 20));
                const mark = logMark();
                session = startProgram(options, project, '5\nsite.build.txt\n', env);
                if (server) {
                    await waitUntil(() => server.writtenSince(mark).some((p) => p.includes('/zip/.')), 60000, 'the archive sent');
                    process.kill(Number(fs.readFileSync(server.serverPid, 'utf8')), 'SIGKILL');
                    break;
                }
                await waitUntil(() => partial() || session.status !== null, 60000, 'the archive written', 1);
                if (session.status === null) {
                    session.child.kill('SIGKILL');
                    break;
                }
            }
            await Promise.race([session.ended, sleep(60000)]);
            expect(session.status !== 0, `the cut publish ended well:\n${said(session)}`);
            expect(!session.out.includes('Published '), said(session));
            if (server) expect(/stalled or was cut/.test(session.err), said(session));
            for (const [name, bytes] of readTree(remote)) {
                if (/(^|\/)\.[^/]*\.pagloom-tmp$/.test(name) || name === '.pagloom-published' || name.startsWith('.pagloom-lock/')) continue;
                const now = fs.readFileSync(path.join(project, name));
                expect(bytes.equals(old.get(name)) || bytes.equals(now),
                       `${name} is neither the old file nor the new one`);
            }
            const again = await publish();
            expect(again.status === 0, said(again));
            expect(again.sent.includes('zip/MySoft2.zip'), said(again));
            expectExactSite(project, remote);
            const left = [...readTree(remote).keys()].filter((name) => name.endsWith('.pagloom-tmp'));
            expect(left.length === 0, `left: ${left}`);
            fs.writeFileSync(path.join(project, 'zip', 'MySoft2.zip'), 'PK\x05\x06small', 'latin1');
        });

        await checks.step('a build with a problem sends nothing', async () => {
            const header = path.join(project, 'templates', 'site.header.html');
            fs.renameSync(header, `${header}.away`);
            const before = stamps(remote);
            const session = await publish();
            fs.renameSync(`${header}.away`, header);
            expect(session.status === 1, said(session));
            expect(session.err.includes('the build listed problems; nothing was sent'), said(session));
            expect(replaced(before, stamps(remote)).length === 0, 'files were replaced');
        });

        await checkHostile(options, checks, {project, remote, parent, target, publish, server});

        if (server) {
            const failures = [
                ['an unknown host key', server.unknownHost, `Connect once with ssh -p ${server.port} ${os.userInfo().username}@127.0.0.1 to check and accept its key`],
                ['a refused login', server.refused, `refused the login of ${os.userInfo().username}`],
                ['a missing client', server.noClient, 'cannot find the OpenSSH client sftp'],
            ];
            // The stall's deadline is a minute and more; the test's hook
            // makes it 2 s.
            await checks.step('a stalled server ends the publish with its message and status 1 and changes nothing', async () => {
                editScript(project, 'Odd text, changed', 'Odd text, stalled');
                const before = stamps(remote);
                fs.writeFileSync(server.stallMarker, '');
                let session = null;
                try {
                    session = startProgram(options, project, '5\nsite.build.txt\n', {...env, PAGLOOM_TEST_STALL_SECONDS: '2'});
                    await Promise.race([session.ended, sleep(90000)]);
                    expect(session.status === 1, said(session));
                    expect(/^Publish failed: the connection to 127\.0\.0\.1 stalled: .+ did not end in \d+ s$/m.test(session.err), said(session));
                    expect(!session.out.includes('Published '), said(session));
                } finally {
                    if (session && session.status === null) session.child.kill('SIGKILL');
                    fs.rmSync(server.stallMarker, {force: true});
                    try { process.kill(Number(fs.readFileSync(server.serverPid, 'utf8')), 'SIGKILL'); } catch { /* gone */ }
                    editScript(project, 'Odd text, stalled', 'Odd text, changed');
                }
                expect(replaced(before, stamps(remote)).length === 0, 'files were replaced');
                const again = await publish();
                expect(again.status === 0, said(again));
                expectExactSite(project, remote);
            });

            for (const [what, failureEnv, message] of failures) {
                await checks.step(`${what} ends with its message and status 1 and sends nothing`, async () => {
                    editScript(project, 'Odd text, changed', 'Odd text, changed again');
                    const before = stamps(remote);
                    const mark = logMark();
                    const session = await publish('5\nsite.build.txt\n', failureEnv);
                    expect(session.status === 1, said(session));
                    expect(session.err.includes(message), said(session));
                    expect(session.sent.length === 0, said(session));
                    expect(replaced(before, stamps(remote)).length === 0, 'files were replaced');
                    expectWritten(mark, []);
                    editScript(project, 'Odd text, changed again', 'Odd text, changed');
                });
            }
        }

        await checks.step('with SITEURL: 5 -n lists the sitemap, the feed and robots.txt, and the publish sends them', async () => {
            const files = ['sitemap.xml', 'feed.xml', 'robots.txt'];
            editScript(project, '# SITEURL:', 'SITEURL:');
            const dry = await publish('5 -n\nsite.build.txt\n');
            expect(dry.status === 0, said(dry));
            const listed = [...dry.out.matchAll(/^would send (.*) \(\d+ bytes?\)$/gm)].map((m) => m[1]);
            for (const name of files) expect(listed.includes(name), `5 -n does not list ${name}: ${listed}`);
            const session = await publish();
            expect(session.status === 0, said(session));
            for (const name of files) {
                expect(session.sent.includes(name), `${name} not sent: ${said(session)}`);
                expect(fs.readFileSync(path.join(remote, name)).equals(fs.readFileSync(path.join(project, name))),
                       `${name} differs on the target`);
            }
            editScript(project, '\r\nSITEURL:', '\r\n# SITEURL:');
        });
    } finally {
        if (server) server.sshd.kill('SIGTERM');
        if (!process.env.PAGLOOM_KEEP_TEMP) fs.rmSync(parent, {recursive: true, force: true});
    }
}

const options = readOptions(process.argv.slice(2));
const checks = createChecks();
try {
    await checkPublish(options, checks);
} catch (error) {
    await checks.step('the test itself', () => { throw error; });
}
console.log(`${checks.passed()} passed, ${checks.failed()} failed`);
process.exit(checks.failed() === 0 && checks.passed() > 0 ? 0 : 1);
