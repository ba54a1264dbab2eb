// Committed annotations and the redo stack. Records are values; every
// operation returns new lists. No DOM access.

export function commit({ annotations }, record) {
  return { annotations: [...annotations, record], redo: [] };
}

export function undo({ annotations, redo }) {
  if (annotations.length === 0) return { annotations, redo };
  return { annotations: annotations.slice(0, -1), redo: [...redo, annotations.at(-1)] };
}

export function redo({ annotations, redo: stack }) {
  if (stack.length === 0) return { annotations, redo: stack };
  return { annotations: [...annotations, stack.at(-1)], redo: stack.slice(0, -1) };
}

export const EMPTY_HISTORY = Object.freeze({ annotations: [], redo: [] });
