// Saving a value once its changes pause: each change takes a new number, and
// only the save of the newest change runs.

/** Returns a scheduler: each call replaces any save still waiting, and the
 * last one runs `ms` milliseconds after it was scheduled. The waiting save
 * belongs to no component, so leaving a page still saves the last value. */
export function create_delayed_save(ms: number): (save: () => void) => void {
  let generation = 0;
  return (save) => {
    generation += 1;
    const mine = generation;
    setTimeout(() => {
      if (generation === mine) save();
    }, ms);
  };
}

/** The pause after the last slider move before its value is saved. */
export const SAVE_PAUSE_MS = 150;
