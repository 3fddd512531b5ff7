#!/usr/bin/env bash
# A translation kept up to date with Debian's gettext: extract, translate, the game changed (a line
# added under another label, one text rewritten), extract again and msgmerge, play. The texts that
# stayed show translated, the rewritten one in the original (msgmerge made it fuzzy), the added one
# in the original (missing); the checker says so. The translation lies in the player's data folder
# for the game and is chosen by its language.
# usage: round_trip.sh TWD3_TRANSLATE TWD3_HEADLESS TWD3_CHECK
set -euo pipefail
translate=$1 headless=$2 check=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_DATA_HOME=$tmp/data HOME=$tmp/home
mkdir -p "$tmp/game"
scenario() { iconv -f UTF-8 -t CP932 >"$tmp/game/0.txt"; }
fail() { echo "round_trip: $*" >&2; exit 1; }

scenario <<'EOF'
*START
最初の文です。@
二番目の文です。\
*NEXT
三番目の文です。\
END
EOF
"$translate" extract "$tmp/game" -o "$tmp/game.pot" 2>/dev/null
# The folder the game's saves fall back to, named after it.
po=$XDG_DATA_HOME/twd3/game/translations/en.po
mkdir -p "$(dirname "$po")"
sed 's/^"Language: \\n"$/"Language: en\\n"/' "$tmp/game.pot" >"$po"
sed -i -e 's|^msgid "最初の文です。@"$|&\nmsgstr "The first sentence.@"|' \
       -e 's|^msgid "二番目の文です。\\\\"$|&\nmsgstr "The second sentence.\\\\"|' \
       -e 's|^msgid "三番目の文です。\\\\"$|&\nmsgstr "The third sentence.\\\\"|' "$po"
# Each filled entry now has its msgstr twice; the empty one goes.
awk 'prev ~ /^msgstr / && /^msgstr / { next } { print; prev = $0 }' "$po" >"$po.new"
mv "$po.new" "$po"
grep -q '^"Language: en' "$po" || fail "no language set"
msgfmt --check -o /dev/null "$po" 2>/dev/null || fail "the translation is not a valid PO file"

scenario <<'EOF'
; a note for the author
*START
最初の文です。@
二番目の文を書き直しました。\
*NEXT
三番目の文です。\
新しく足した文です。\
END
EOF
"$translate" extract "$tmp/game" -o "$tmp/game.pot" 2>/dev/null
msgmerge --quiet --update --backup=none "$po" "$tmp/game.pot"
grep -q -B4 'msgid "二番目の文を書き直しました。' <(grep -A4 '#, fuzzy' "$po") ||
  fail "msgmerge did not keep the rewritten text's translation as fuzzy"

printf '%s\n' 'read-to wait' 'click 0 0' 'read-to wait' 'click 0 0' 'read-to wait' 'click 0 0' \
  'read-to wait' >"$tmp/events"
"$headless" --language en --text-out "$tmp/out.jsonl" --events "$tmp/events" "$tmp/game" \
  >/dev/null
texts=$(sed -n 's/.*"event":"text","text":"\([^"]*\)".*/\1/p' "$tmp/out.jsonl")
expected=$'The first sentence.\n二番目の文を書き直しました。\nThe third sentence.\n新しく足した文です。'
[ "$texts" = "$expected" ] || fail "played: $texts"

findings=$("$check" --translation "$po" "$tmp/game" 2>&1 | grep -o '\[translation-[a-z]*\]' | sort | tr '\n' ' ' || true)
[ "$findings" = "[translation-fuzzy] [translation-missing] " ] || fail "the checker found: $findings"
echo "round trip: ok"
