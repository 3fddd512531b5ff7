#!/bin/bash
# The web build's media players in node (web_players.cpp) on the demo's movie, wave and MIDI file
# and on a tone in each container and codec a CD track or a compressed wave comes in, made here by
# the native FFmpeg (twd3-make-demo-media --tone).
#
# usage: tests/media/web_players.sh WEB_PLAYERS MAKE_DEMO_MEDIA SOUND_SET_CONFIG SOURCE_DIR
set -u
players=$1 make_media=$2 sound_set=$3 root=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/twd3-web-players.XXXXXX")
trap 'rm -rf "$work"' EXIT
while read -r file encoder container rate; do
  "$make_media" --tone "$work/$file" "$encoder" "$container" 1 440 8000 "$rate" ||
    { echo "web_players: FAIL: no $file"; exit 1; }
done <<'TONES'
tone.flac flac flac 22050
tone.ogg libvorbis ogg 22050
tone.mp3 libmp3lame mp3 22050
tone.aiff pcm_s16be aiff 22050
tone-gsm.wav libgsm_ms wav 8000
tone-adpcm.wav adpcm_ms wav 22050
TONES
exec "$players" "$root/games/demo" "$sound_set" "$work"/*
