// The page loads the release module and starts it without a single error, on a canvas in a browser
// that offers what the graphics backend needs: WebGL 2 with BPTC (BC7) compressed textures.
'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { openPage, waitForMainStarted, withWebBuild } = require('./harness.js');

test('the page loads the demo and starts it without errors', () => withWebBuild(async ({ browser, server }) => {
    const { page, problems } = await openPage(browser, server.url);

    assert.equal(await page.title(), 'Orvane Alpha');
    assert.ok(await waitForMainStarted(page), 'main did not start');
    const facts = await page.evaluate(() => {
        const canvas = document.getElementById('canvas');
        // A canvas of its own: asking the demo's canvas for a context would create the one the
        // demo is about to create itself, with our attributes instead of its own.
        const gl = document.createElement('canvas').getContext('webgl2');
        return {
            canvas: canvas instanceof HTMLCanvasElement,
            moduleCanvas: window.Module.canvas === canvas,
            webgl2: gl instanceof WebGL2RenderingContext,
            extensions: gl ? gl.getSupportedExtensions() : [],
        };
    });
    assert.ok(facts.canvas, 'no <canvas id="canvas">');
    assert.ok(facts.moduleCanvas, 'the module does not draw on the page\'s canvas');
    assert.ok(facts.webgl2, 'no WebGL 2 context');
    assert.ok(facts.extensions.includes('EXT_texture_compression_bptc'),
              `EXT_texture_compression_bptc missing from: ${facts.extensions.join(' ')}`);
    assert.deepEqual(problems, []);
}));
