// A range slider followed by its value in px.

export function createSlider(range, onChange) {
  const input = document.createElement("input");
  input.type = "range";
  input.className = "ov-slider";
  input.step = "1";
  const value = document.createElement("span");
  value.className = "ov-slider-value";
  input.addEventListener("input", () => onChange(Number(input.value)));
  const slider = {
    elements: [input, value],
    input,
    set({ min, max }, current) {
      if (input.min !== String(min)) input.min = String(min);
      if (input.max !== String(max)) input.max = String(max);
      if (input.value !== String(current)) input.value = String(current);
      value.textContent = `${current}px`;
    },
  };
  slider.set(range, range.default);
  return slider;
}
