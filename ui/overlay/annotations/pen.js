// Freehand pen: every pointer sample is kept; drawn smoothed with quadratic
// curves through the midpoints.

export default {
  kind: "pen",
  start: (px, py, { color, strokeWidth }) => ({ kind: "pen", points: [[px, py]], color, width: strokeWidth }),
  update: (record, px, py) => ({ ...record, points: [...record.points, [px, py]] }),
  finish: () => true,
  draw(ctx, { points, color, width }) {
    if (points.length < 2) return;
    ctx.strokeStyle = color;
    ctx.lineWidth = width;
    ctx.lineCap = "round";
    ctx.lineJoin = "round";
    ctx.beginPath();
    ctx.moveTo(points[0][0], points[0][1]);
    for (let i = 1; i < points.length - 1; i++) {
      const [cx, cy] = points[i];
      const [nx, ny] = points[i + 1];
      ctx.quadraticCurveTo(cx, cy, (cx + nx) / 2, (cy + ny) / 2);
    }
    const [lx, ly] = points.at(-1);
    ctx.lineTo(lx, ly);
    ctx.stroke();
  },
};
