// Turns a capture buffer (top row first) into the shot layer's pixels.

// Swaps bytes 0 and 2 of every pixel in place: BGRA becomes RGBA.
export function bgraToRgba(bytes) {
  for (let i = 0; i < bytes.length; i += 4) {
    const blue = bytes[i];
    bytes[i] = bytes[i + 2];
    bytes[i + 2] = blue;
  }
}

// Draws the buffer, "bgra" or already "rgba", into the canvas at its own size.
// A buffer whose length is not width × height × 4 gives no image: false, and
// the canvas is untouched.
export function buildImage(canvas, bitmap, width, height, order = "bgra") {
  if (!width || !height || bitmap.length !== width * height * 4) return false;
  if (order !== "rgba") bgraToRgba(bitmap);
  const pixels = new Uint8ClampedArray(bitmap.buffer, bitmap.byteOffset, bitmap.length);
  canvas.width = width;
  canvas.height = height;
  canvas.getContext("2d").putImageData(new ImageData(pixels, width, height), 0, 0);
  return true;
}
