// The engine's settings on the page: Hash, Contempt and Move Overhead, with
// their ranges from the engine's own option lines. The browser build's
// memory stops at 2 GiB, and a table must fit in it beside the rest of the
// engine, so Hash is capped below that and the panel says why.
const PANEL_OPTIONS = [
  { name: 'Hash', label: 'Hash (MiB)' },
  { name: 'Contempt', label: 'Contempt (centipawns)' },
  { name: 'Move Overhead', label: 'Move overhead (ms)' },
];
export const HASH_CAP_MIB = 1024;

function optionId(name) {
  return `option-${name.replace(/\s+/g, '-').toLowerCase()}`;
}

// engine: the controller the values go to; onChange() after a person's change.
export function createSettingsPanel({ engine, box, note, onChange }) {
  const chosen = {}; // name -> value

  const set = (name, value) => {
    chosen[name] = value;
    engine.setOption(name, value);
  };

  return {
    // The values as stored, sent to the engine before it starts.
    restore(stored) {
      for (const { name } of PANEL_OPTIONS) {
        const value = stored?.[name];
        if (Number.isInteger(value)) set(name, name === 'Hash' ? Math.min(value, HASH_CAP_MIB) : value);
      }
    },

    record() {
      return { ...chosen };
    },

    // The inputs, once an engine has listed its options.
    show(options) {
      box.replaceChildren();
      for (const { name, label } of PANEL_OPTIONS) {
        const option = options.find((o) => o.name === name && o.type === 'spin');
        if (!option) continue;
        const max = name === 'Hash' ? Math.min(option.max, HASH_CAP_MIB) : option.max;
        const input = Object.assign(document.createElement('input'), {
          id: optionId(name),
          type: 'number',
          min: String(option.min),
          max: String(max),
          step: '1',
          value: String(chosen[name] ?? option.default),
        });
        input.onchange = () => {
          const value = Math.max(option.min, Math.min(max, Math.round(Number(input.value))));
          if (!Number.isFinite(value)) return;
          input.value = String(value);
          set(name, value);
          onChange();
        };
        const text = Object.assign(document.createElement('label'), { textContent: `${label} ` });
        text.append(input, ` ${option.min}–${max}`);
        box.append(text);
        if (name === 'Hash' && max < option.max) {
          note.hidden = false;
          note.textContent =
            `Hash goes up to ${max} MiB here, not the engine's ${option.max}: the browser build's memory stops at ` +
            '2 GiB, and a table that does not fit beside the rest of the engine is refused.';
        }
      }
    },
  };
}
