// demo-debug's editor in the page (?debug only): the demo's shaders beside the canvas, each in a
// text area holding the text the demo compiled. An edit is handed to the demo about 0.3 s after the
// last keystroke and drawn from its next frame; the compiler's errors show under the text with their
// line, and a button brings back the shipped text. A file dropped onto the page whose name is one of
// the archive's files (skybox03.dds, new-mars.txt...) takes that file's place and is loaded again.
// The page and the demo meet in the module, as files do on the desktop: the demo says which files it
// watches (onFilesWatched) and how each change was taken (onFileOutcome); the editor writes the
// module's in-memory file at the watched path and says which one it wrote (_web_live_file_written).
'use strict';

var PageDebugEditor = (function () {
    // How long the text must rest before the demo compiles it, in milliseconds.
    const typingPause = 300;

    function baseName(path) {
        return path.slice(path.lastIndexOf('/') + 1);
    }

    function attach(module) {
        const sections = new Map(); // shader path -> { area, errors, shipped, timer }
        let watched = [];
        let dropNote = null;

        // The folder the demo lays over its archive: dropped files are written there.
        module.preRun = [].concat(module.preRun || [], () => module.FS.mkdirTree('/dat/models'));

        // Writes `bytes` where the demo reads `path` and tells it so.
        function hand(path, bytes) {
            module.FS.writeFile('/' + path, bytes);
            module._web_live_file_written(watched.indexOf(path));
        }

        function scheduleCompile(path) {
            const section = sections.get(path);
            clearTimeout(section.timer);
            section.timer = setTimeout(() => hand(path, section.area.value), typingPause);
        }

        function shaderSection(path) {
            const section = document.createElement('section');
            const title = document.createElement('h2');
            title.textContent = path;
            const area = document.createElement('textarea');
            area.spellcheck = false;
            area.dataset.path = path;
            const shipped = module.FS.readFile('/' + path, { encoding: 'utf8' });
            area.value = shipped;
            area.rows = Math.min(24, shipped.split('\n').length + 1);
            const errors = document.createElement('pre');
            errors.className = 'debug-errors';
            errors.dataset.path = path;
            const back = document.createElement('button');
            back.type = 'button';
            back.textContent = 'Shipped text';
            back.dataset.path = path;
            back.addEventListener('click', () => {
                area.value = shipped;
                clearTimeout(sections.get(path).timer);
                hand(path, shipped);
            });
            area.addEventListener('input', () => scheduleCompile(path));
            section.append(title, area, errors, back);
            sections.set(path, { area, errors, shipped, timer: 0 });
            return section;
        }

        function showPanel(paths) {
            const panel = document.createElement('aside');
            panel.id = 'debug-editor';
            Object.assign(panel.style, {
                position: 'fixed', right: '0', top: '0', bottom: '0', width: '38vw', overflow: 'auto',
                padding: '0.5em 1em', boxSizing: 'border-box', background: 'rgba(16, 16, 20, 0.92)',
                font: '13px monospace', zIndex: '2',
            });
            // Typing here is the editor's: the demo's keys (Space, R, digits, Escape) stay out of it.
            for (const kind of ['keydown', 'keyup']) {
                panel.addEventListener(kind, (event) => event.stopPropagation());
            }
            dropNote = document.createElement('p');
            dropNote.id = 'debug-drop-note';
            dropNote.textContent = 'Drop a file named like one of the demo\'s (' +
                paths.filter((path) => path.startsWith('dat/')).map(baseName).join(', ') + ') to use it.';
            panel.append(dropNote);
            for (const path of paths.filter((path) => path.startsWith('source/'))) {
                panel.append(shaderSection(path));
            }
            const style = document.createElement('style');
            style.textContent = '#debug-editor h2 { font-size: 13px; margin: 1em 0 0.3em; }' +
                '#debug-editor textarea { width: 100%; box-sizing: border-box; font: inherit; color: #ddd;' +
                ' background: #111; border: 1px solid #444; }' +
                '#debug-editor .debug-errors { color: #f66; white-space: pre-wrap; margin: 0.3em 0; }';
            document.head.append(style);
            document.body.append(panel);
            document.getElementById('canvas').style.width = '62vw';
        }

        module.onFilesWatched = (list) => {
            watched = list.split('\n').filter((path) => path !== '');
            if (!document.getElementById('debug-editor')) {
                showPanel(watched);
            }
        };

        module.onFileOutcome = (path, errors) => {
            const section = sections.get(path);
            if (section) {
                section.errors.textContent = errors;
            } else if (dropNote) {
                dropNote.textContent = errors === '' ? `${baseName(path)}: in use` : errors;
            }
        };

        document.addEventListener('dragover', (event) => event.preventDefault());
        document.addEventListener('drop', async (event) => {
            event.preventDefault();
            for (const file of event.dataTransfer.files) {
                const path = watched.find((candidate) => candidate.startsWith('dat/') && baseName(candidate) === file.name);
                if (!path) {
                    if (dropNote) {
                        dropNote.textContent = `${file.name} is none of the demo's files.`;
                    }
                    continue;
                }
                hand(path, new Uint8Array(await file.arrayBuffer()));
            }
        });
    }

    return { attach };
})();
