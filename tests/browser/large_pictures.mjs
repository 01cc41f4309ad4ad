// tests/browser/large_pictures.mjs -- screenshots at the size of real ones
// (1142 x 694 pixels, a program's window with a photo in it, about 200 KB),
// drawn by Chromium on a canvas, as PNG or JPEG files. The same seed gives
// the same picture.
import fs from 'node:fs';
import {chromium} from 'playwright-core';

import {findChromium} from './support.mjs';

export const kLargeWidth = 1142;
export const kLargeHeight = 694;

// Draws in the page: a title bar, a side bar of entries, a list of rows and
// a "photo" of smooth colour with fine noise, which is what makes real
// screenshots weigh what they do.
function drawWindow([width, height, seed, type]) {
    let state = seed * 2654435761 % 4294967296;
    const random = () => {
        state = (state * 1664525 + 1013904223) % 4294967296;
        return state / 4294967296;
    };
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const g = canvas.getContext('2d');
    g.fillStyle = '#f4f4f4';
    g.fillRect(0, 0, width, height);
    g.fillStyle = `hsl(${Math.round(seed * 57) % 360}, 45%, 40%)`;
    g.fillRect(0, 0, width, 34);
    g.fillStyle = '#fff';
    g.font = '16px sans-serif';
    g.fillText(`Sample program, view ${seed}`, 14, 23);
    g.fillStyle = '#e2e2e2';
    g.fillRect(0, 34, 220, height - 34);
    g.fillStyle = '#333';
    g.font = '13px sans-serif';
    for (let row = 0; row < 20; row += 1) g.fillText(`Entry ${row + 1}`, 16, 62 + row * 28);
    const photo = {x: 240, y: 54, width: width - 260, height: height - 200};
    const pixels = g.createImageData(photo.width, photo.height);
    for (let y = 0; y < photo.height; y += 1) {
        for (let x = 0; x < photo.width; x += 1) {
            const at = (y * photo.width + x) * 4;
            const noise = random() < 0.04 ? 12 : 0;
            pixels.data[at] = 90 + 120 * x / photo.width + noise;
            pixels.data[at + 1] = 140 + 60 * Math.sin((x + y * seed) / 90) + noise;
            pixels.data[at + 2] = 200 - 120 * y / photo.height + noise;
            pixels.data[at + 3] = 255;
        }
    }
    g.putImageData(pixels, photo.x, photo.y);
    for (let row = 0; row < 4; row += 1) {
        g.fillStyle = row % 2 ? '#fff' : '#ececec';
        g.fillRect(240, height - 136 + row * 32, width - 260, 32);
        g.fillStyle = '#222';
        g.fillText(`Row ${row + 1}: value ${Math.round(random() * 1000)}`, 252, height - 115 + row * 32);
    }
    return canvas.toDataURL(type, 0.95).split(',')[1];
}

// Writes each {file, seed, type ('image/png' or 'image/jpeg'), and
// optionally width and height (kLargeWidth x kLargeHeight otherwise)} of
// pictures.
export async function writeLargePictures(pictures) {
    const browser = await chromium.launch({executablePath: findChromium()});
    try {
        const page = await browser.newPage();
        for (const picture of pictures) {
            const base64 = await page.evaluate(
                drawWindow, [picture.width ?? kLargeWidth, picture.height ?? kLargeHeight,
                             picture.seed, picture.type]);
            fs.writeFileSync(picture.file, Buffer.from(base64, 'base64'));
        }
    } finally {
        await browser.close();
    }
}

// Compares each {before, after, box} pair of PNG screenshots pixel by pixel
// within the box (in CSS pixels of a screen of scale device pixels to the
// pixel) and gives, for each, the share of pixels that differ and the
// screenshots' sizes.
export async function comparePictures(pairs, scale) {
    const browser = await chromium.launch({executablePath: findChromium()});
    try {
        const page = await browser.newPage();
        const results = [];
        for (const pair of pairs) {
            const [before, after] = [pair.before, pair.after].map(
                (file) => `data:image/png;base64,${fs.readFileSync(file).toString('base64')}`);
            const box = ['x', 'y', 'width', 'height'].map((side) => Math.round(pair.box[side] * scale));
            results.push(await page.evaluate(async ([a, b, [left, top, width, height]]) => {
                const pixels = async (source) => {
                    const img = new Image();
                    img.src = source;
                    await img.decode();
                    const canvas = document.createElement('canvas');
                    canvas.width = img.naturalWidth;
                    canvas.height = img.naturalHeight;
                    const g = canvas.getContext('2d');
                    g.drawImage(img, 0, 0);
                    return g.getImageData(left, top, width, height);
                };
                const [x, y] = [await pixels(a), await pixels(b)];
                if (x.width !== y.width || x.height !== y.height)
                    return {differing: 1, size: `${x.width}x${x.height} and ${y.width}x${y.height}`};
                let count = 0;
                for (let at = 0; at < x.data.length; at += 4) {
                    if (Math.abs(x.data[at] - y.data[at]) > 8 ||
                        Math.abs(x.data[at + 1] - y.data[at + 1]) > 8 ||
                        Math.abs(x.data[at + 2] - y.data[at + 2]) > 8)
                        count += 1;
                }
                return {differing: count / (x.width * x.height), size: `${x.width}x${x.height}`};
            }, [before, after, box]));
        }
        return results;
    } finally {
        await browser.close();
    }
}
