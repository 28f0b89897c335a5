#!/usr/bin/env bash
# The built VST3 and LV2, hosted by JUCE, render a 7.1 file exactly as zephra-render does with the
# same settings (natural units there, normalised values through the wrappers); ffmpeg's lv2 filter, a
# host without the LV2 options feature, folds it with the defaults as zephra-render does, late by the
# latency it does not compensate, and the plug-in writes nothing to its output.
#   check-hosted-render.sh ZEPHRA_RENDER ZEPHRA_DEMO_SCENE ZEPHRA_HOST ARTEFACTS_DIR WORK_DIR
set -euo pipefail
render=$1 demo=$2 host=$3 artefacts=$4 work=$5
rm -rf "$work" && mkdir -p "$work" && cd "$work"

"$demo" --seconds 1.5 scene71.wav > /dev/null
"$render" --float scene71.wav reference.wav \
    TrimMSC=-6dB LRsFilterOnOff=On LRsFilterGain=-6dB LsDelay=10ms PanLeft=50% LFEEnable=On OPHPFOnOff=On > /dev/null

# The file is in the bus's own order, which the wrappers read with "Auto" routing.
settings=(0=0.099 54=0.7111111 24=1 23=0.7111111 35=0.1 39=0.5 53=1 29=1)
for format in VST3 LV2; do
    "$host" render "$artefacts/$format" scene71.wav "hosted-$format.wav" "${settings[@]}"
    "$host" compare reference.wav "hosted-$format.wav" 1e-6
done

# The bass-fold in Spectral 8192 (31 on, 103 choice 2) adds 5120 samples: both wrappers tell the host
# 8192 (LV2 through its latency port) and render what zephra-render does.
"$render" --float scene71.wav spectral-reference.wav OPBassFoldOnOff=On Algorithm=2 > /dev/null
for format in VST3 LV2; do
    "$host" render "$artefacts/$format" scene71.wav "spectral-$format.wav" 0=0.099 31=1 103=0.002 | tee spectral.log
    grep -q "render: latency 8192," spectral.log || { echo "FAIL $format: not the Spectral 8192 latency"; exit 1; }
    "$host" compare spectral-reference.wav "spectral-$format.wav" 1e-6
done

command -v ffmpeg > /dev/null || { echo "ffmpeg is not installed (scripts/install-deps.sh --test installs it)"; exit 1; }
"$render" --float scene71.wav defaults.wav > /dev/null
uri=$(sed -n 's/^<\(.*zephra-downmix\)>$/\1/p' "$artefacts/LV2/ZephraDownmix.lv2/manifest.ttl")
# ffmpeg hands channels over by position: the file's rears-before-sides become the plug-in's
# sides-before-rears first.
LV2_PATH=$artefacts/LV2 ffmpeg -nostdin -hide_banner -loglevel error -y -i scene71.wav \
    -af "channelmap=map=FL|FR|FC|LFE|SL|SR|BL|BR:channel_layout=7.1,lv2=p=${uri//:/\\\\:}" -c:a pcm_f32le ffmpeg.wav > ffmpeg.log 2>&1 \
    || { cat ffmpeg.log; echo "ffmpeg's lv2 filter did not run the plug-in"; exit 1; }
[ ! -s ffmpeg.log ] || { cat ffmpeg.log; echo "the plug-in wrote to the output of ffmpeg"; exit 1; }
"$host" compare defaults.wav ffmpeg.wav 1e-6 --latency 3072
echo "ffmpeg's lv2 filter: equal to zephra-render, late by 3072 samples"
