// Starts twd3-check --lsp for the scenario files; everything else is the server's.
const vscode = require("vscode");
const { LanguageClient } = require("vscode-languageclient/node");

let client;

function activate(context) {
  const command = vscode.workspace.getConfiguration("twd3").get("checkPath", "twd3-check");
  client = new LanguageClient(
    "twd3",
    "twd3 scenario",
    { command, args: ["--lsp"] },
    { documentSelector: [{ scheme: "file", language: "twd3" }] }
  );
  context.subscriptions.push(client);
  client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
