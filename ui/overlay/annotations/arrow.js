// Arrow: a shaft with rounded ends and a filled triangular head at the tip.

export function arrowGeometry({ x1, y1, x2, y2, width }) {
  const theta = Math.atan2(y2 - y1, x2 - x1);
  const L = Math.max(12, 4.5 * width);
  const back = (angle, length) => [x2 - Math.cos(angle) * length, y2 - Math.sin(angle) * length];
  return {
    shaftEnd: back(theta, 0.7 * L),
    head: [[x2, y2], back(theta - Math.PI / 7, L), back(theta + Math.PI / 7, L)],
  };
}

export default {
  kind: "arrow",
  start: (px, py, { color, strokeWidth }) => ({ kind: "arrow", x1: px, y1: py, x2: px, y2: py, color, width: strokeWidth }),
  update: (record, px, py) => ({ ...record, x2: px, y2: py }),
  finish: ({ x1, y1, x2, y2 }) => !(x1 === x2 && y1 === y2),
  draw(ctx, record) {
    const { shaftEnd, head } = arrowGeometry(record);
    ctx.strokeStyle = record.color;
    ctx.fillStyle = record.color;
    ctx.lineWidth = record.width;
    ctx.lineCap = "round";
    ctx.beginPath();
    ctx.moveTo(record.x1, record.y1);
    ctx.lineTo(shaftEnd[0], shaftEnd[1]);
    ctx.stroke();
    ctx.beginPath();
    ctx.moveTo(...head[0]);
    ctx.lineTo(...head[1]);
    ctx.lineTo(...head[2]);
    ctx.closePath();
    ctx.fill();
  },
};
