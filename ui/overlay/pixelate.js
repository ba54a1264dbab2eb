// The block grid of a pixelated area, in image pixels. No DOM access.

export function pixelGrid(sw, sh) {
  const block = Math.max(6, Math.floor(Math.min(sw, sh) / 14 + 0.5));
  return {
    block,
    cols: Math.max(1, Math.floor(sw / block + 0.5)),
    rows: Math.max(1, Math.floor(sh / block + 0.5)),
  };
}
