// PhysicsFS starts by finding the folder of the running program, which on Linux is where the link
// /proc/self/exe points. Emscripten's file system has /proc/self but not that link, and without
// it (and without argv[0]) PHYSFS_init fails, so the module makes the link before main: the
// program lives in the root folder of its in-memory file system.
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
    FS.symlink('/demo', '/proc/self/exe');
});
