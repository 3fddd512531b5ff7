// What the page says when a game ends in error: the program's own words, never a blank canvas.
// A script error or a game without a scenario is a box the program showed (the text-out stream's
// last box, unanswered) and a line "…: error: MESSAGE" on standard error; the window program then
// closes as the player would, with status 0, so the line tells an error from a leave. A game that
// could not be opened at all ends with a status and the line it wrote.
export function exitMessage(status, errorLines, lastBox) {
  let reported = null;
  for (const line of errorLines) {
    const m = /(?:^|: )error: (.*)$/.exec(line);
    if (m) reported = m[1];
  }
  if (status === 0 && reported === null) return null;
  if (lastBox && (status !== 0 || lastBox === reported)) return lastBox;
  if (reported !== null) return reported;
  const line = [...errorLines].reverse().find((l) => l.trim());
  if (!line) return `the game ended with status ${status}`;
  return line.replace(/^[\w.-]+: /, '');
}
