// What the demo needs of the browser, checked before anything large is downloaded: a viewer whose
// browser lacks something learns what, in plain words, instead of waiting for a demo that cannot run.
'use strict';

var PageChecks = (function () {
    // The smallest module with one 128-bit SIMD instruction (v128.const): the demo's vector maths
    // is compiled to those instructions, and a browser without them refuses the whole module.
    const simdModule = new Uint8Array([
        0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, // magic, version
        0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b, // type section: () -> v128
        0x03, 0x02, 0x01, 0x00, // function section: one function of that type
        0x0a, 0x16, 0x01, 0x14, 0x00, 0xfd, 0x0c, // code section: v128.const ...
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x0b, // end
    ]);

    function hasWebAssembly() {
        return typeof WebAssembly === 'object' && typeof WebAssembly.instantiate === 'function' &&
            typeof WebAssembly.validate === 'function';
    }

    function hasSimd() {
        try {
            return WebAssembly.validate(simdModule);
        } catch {
            return false;
        }
    }

    // A context on a canvas of its own, given back at once: the demo's canvas gets its context, with
    // the demo's own attributes, only when the demo starts.
    function hasWebGl2() {
        try {
            const gl = document.createElement('canvas').getContext('webgl2');
            if (!gl) {
                return false;
            }
            const loseContext = gl.getExtension('WEBGL_lose_context');
            if (loseContext) {
                loseContext.loseContext();
            }
            return true;
        } catch {
            return false;
        }
    }

    // What is missing, each in words a viewer can act on; empty when the demo can run.
    function missing() {
        const lacks = [];
        if (!hasWebAssembly()) {
            lacks.push('WebAssembly');
        } else if (!hasSimd()) {
            lacks.push('WebAssembly SIMD (128-bit vector instructions)');
        }
        if (!hasWebGl2()) {
            lacks.push('WebGL 2 (3D graphics; it may be switched off, or the graphics driver blocked)');
        }
        // The downloads read what arrives as it comes, and give up on a connection that stalls.
        if (typeof fetch !== 'function' || typeof Promise !== 'function' || typeof AbortController !== 'function' ||
            typeof ReadableStream !== 'function' || typeof TextDecoder !== 'function') {
            lacks.push('the Fetch API');
        }
        return lacks;
    }

    return { missing };
})();
