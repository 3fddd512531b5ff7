// What the page says when a game ends in error: the program's own words, never a blank canvas.
// A script error or a game without a scenario is a box the program showed (the text-out stream's
// last box); a game that could not be opened at all is the line it wrote on standard error.
export function exitMessage(status, errorLines, lastBox) {
  if (status === 0) return null;
  if (lastBox) return lastBox;
  const line = [...errorLines].reverse().find((l) => l.trim());
  if (!line) return `the game ended with status ${status}`;
  return line.replace(/^[\w.-]+: (error: )?/, '');
}
