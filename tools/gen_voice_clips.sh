#!/bin/sh
# Makes the till's voice clips from a list (voice_clips.txt beside this script):
#   gen_voice_clips.sh <list> <sound folder>
# Word clips are 22050 Hz, 8-bit, mono WAVE files trimmed of silence at both ends, so that
# an amount spoken clip by clip runs on without gaps.
set -eu
list=$1
out=$2
mkdir -p "$out/voice"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

clip() {  # variant text destination
    espeak-ng -v "cmn-latn-pinyin+$1" -s 160 -w "$tmp/raw.wav" "$2"
    sox -V1 "$tmp/raw.wav" -r 22050 -c 1 -b 8 -e unsigned-integer "$3" \
        silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse
}

while read -r kind name text; do
    case "$kind" in
    '' | '#'*) ;;
    word)
        clip f3 "$text" "$out/voice/$name.wav"
        clip m3 "$text" "$out/voice/m$name.wav"
        ;;
    time) clip f3 "$text" "$out/$name.wav" ;;
    chime)
        sox -V1 -n -r 22050 -c 1 -b 8 -e unsigned-integer "$tmp/a.wav" synth 0.18 sine 988 fade q 0.01 0.18 0.05 vol 0.5
        sox -V1 -n -r 22050 -c 1 -b 8 -e unsigned-integer "$tmp/b.wav" synth 0.35 sine 784 fade q 0.01 0.35 0.2 vol 0.5
        sox -V1 "$tmp/a.wav" "$tmp/b.wav" "$out/$name.wav"
        ;;
    *)
        echo "$list: unknown kind $kind" >&2
        exit 1
        ;;
    esac
done <"$list"
