#!/usr/bin/env python3
"""Writes the two short button sounds that ship beside the program.

    tools/make-button-sounds.py [OUTPUT_FOLDER]   (default: resources/)

over.wav is a soft, high tick for the pointer entering a button; click.wav a short,
lower click for a press. Both are 16-bit mono PCM at 22050 Hz, the plain WAV form that
every sound back end plays. The output is deterministic, so re-running it changes nothing.
"""
import math
import os
import struct
import sys
import wave

RATE = 22050


def tone(duration, partials, attack, decay, volume):
    """A sum of sine partials (frequency, weight) under a fast attack and exponential decay."""
    frames = int(RATE * duration)
    out = []
    for n in range(frames):
        t = n / RATE
        env = min(1.0, t / attack) * math.exp(-t / decay)
        s = sum(w * math.sin(2 * math.pi * f * t) for f, w in partials)
        out.append(int(max(-1.0, min(1.0, s * env * volume)) * 32767))
    # End on silence so the sound stops without a pop.
    fade = min(64, frames)
    for i in range(fade):
        out[frames - fade + i] = int(out[frames - fade + i] * (fade - 1 - i) / fade)
    return out


def write(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", s) for s in samples))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    os.makedirs(folder, exist_ok=True)
    write(os.path.join(folder, "over.wav"),
          tone(0.035, [(3200, 0.6), (4800, 0.25)], 0.002, 0.008, 0.35))
    write(os.path.join(folder, "click.wav"),
          tone(0.060, [(1400, 0.6), (2100, 0.3), (700, 0.2)], 0.001, 0.012, 0.6))


if __name__ == "__main__":
    main()
