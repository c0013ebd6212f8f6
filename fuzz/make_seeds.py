#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/.

The receive and key targets read their input as records (see support/script.hpp):
a byte below the repeat mark starts a chunk of that many + 1 serial bytes, a byte
below the key mark repeats the last chunk, any other byte picks a key group."""
import pathlib

HERE = pathlib.Path(__file__).resolve().parent


def chunk(data, limit):
    out = b""
    for i in range(0, len(data), limit):
        part = data[i:i + limit]
        out += bytes([len(part) - 1]) + part
    return out


# The network link's server bytes: runs of up to 61 after the operation 0x78.
def link_receive(data):
    out = b""
    for i in range(0, len(data), 61):
        out += bytes([0x78]) + data[i:i + 61]
    return out


LINE_REPLIES = bytes([255, 250, 44, 101, 0, 0, 0, 110, 255, 240, 255, 250, 44, 102, 8, 255, 240,
                      255, 250, 44, 103, 1, 255, 240, 255, 250, 44, 104, 2, 255, 240])


# Receive targets: chunks up to 128 bytes, repeats from 0x80, keys from 0xC0.
RECEIVE_KEYS = ["F1", "F2", "F3", "F4", "F9", "F10", "F8 S", "F8 n", "Esc N", "Esc s",
                "F5", "F6", "F7", "x", "Enter", "F11", "Alt", "Home"]


def rx_bytes(data):
    return chunk(data, 128)


def rx_key(name):
    return bytes([0xC0 + RECEIVE_KEYS.index(name)])


def rx_repeat(times16):
    return bytes([0x80 + times16 - 1])


# Key targets: one header byte (the faults, see support/key_driver.hpp), then chunks
# up to 32 bytes, repeats from 0x20, keys from 0x30.
TERMINAL_KEYS = ["F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "Esc", "S", "s",
                 "N", "n", "Up", "Down", "Left", "Right", "PgUp", "PgDn", "Home", "End", "F11",
                 "I", "i", "F", "f", "D", "d", "P", "p", "a", "b", "Enter", "Backspace", "Space",
                 "7", "save a", "save a over", "show a", "print a", "review marked"]


def kb_bytes(data):
    return chunk(data, 32)


def kb_keys(*names):
    return bytes(0x30 + TERMINAL_KEYS.index(n) for n in names)


def kb_repeat(times16):
    return bytes([0x20 + times16 - 1])


LETTERS = bytes([10, 21, 10, 21])                       # R Y R Y
DIGITS = bytes([27, 23, 19, 1, 10, 16, 21, 7, 6, 24, 22, 31, 12])
CRLF = bytes([8, 2])
BAUDOT_TEXT = bytes([1, 3, 5, 6, 7, 4, 9, 10, 11, 12, 4, 13, 14, 15]) + CRLF
ASCII_TEXT = b"CQ CQ DE TEST\r\nRYRYRYRY\r\n"

seeds = {
    "receive_baudot": {
        "letters": rx_bytes(LETTERS),
        "digits": rx_bytes(DIGITS),
        "line_ends": rx_bytes(bytes([1, 8, 2, 1, 2, 1, 8, 1])),
        "full_line": rx_bytes(bytes([1] * 78 + [29, 21]) + CRLF),
        "scroll": rx_bytes((bytes([1, 2]) * 25)),
        "shifts_bell_high_bits": rx_bytes(bytes([27, 11, 9, 12, 0, 27, 27, 31, 31, 225, 0xFF])),
        "wrap": rx_bytes(BAUDOT_TEXT) + rx_repeat(64),
        "keys": rx_bytes(LETTERS) + rx_key("F8 S") + rx_bytes(LETTERS) + rx_key("F9")
        + rx_bytes(DIGITS) + rx_key("F10") + rx_key("F10") + rx_bytes(LETTERS) + rx_key("Esc N")
        + rx_key("F2") + rx_bytes(LETTERS) + rx_key("F8 n") + rx_key("Esc s"),
    },
    "receive_ascii": {
        "text": rx_bytes(ASCII_TEXT),
        "eight_bit": rx_bytes(bytes([0xC1, 0x8D, 0x8A, 0xFF, 7, 0, 27, 127])),
        "line_ends": rx_bytes(b"A\rB\nC\n\rD\r\nE"),
        "full_line": rx_bytes(b"X" * 78 + b"\r\n" + b"Y" * 80),
        "scroll": rx_bytes(b"L\n" * 25),
        "wrap": rx_bytes(ASCII_TEXT) + rx_repeat(64),
        "keys": rx_bytes(ASCII_TEXT) + rx_key("F8 S") + rx_bytes(ASCII_TEXT) + rx_key("F2")
        + rx_bytes(ASCII_TEXT) + rx_key("F10") + rx_key("F10") + rx_key("F3") + rx_key("F9")
        + rx_bytes(ASCII_TEXT) + rx_key("Esc N") + rx_key("F8 n") + rx_key("Esc s"),
    },
    "read_item": {
        "saved_file": b" 12-20-2026 14:05:09\r\n 50.00 Baudot - 66 wpm\r\n\r\nRYRY CQ\r\n"
        b"ONE, TWO\r\n -----FINE----\r\n \r\n",
        "quoted": b'"a,b" , "c\r\nd"x\r\n"open',
        "line_feeds": b"ab\ncd\n\ref\r\n\n\r\r\n",
        "blanks_tabs_nul": b"  \t x \0y  ,\0\r\n   \r\n",
        "end_byte": b"first\r\nsecond\x1athird\r\n",
        "empty_items": b",,,\r\n,\r\n",
    },
    "colour_file": {
        "defaults": b"1\r\n4\r\n7\r\n15\r\n4\r\n",
        "clamped": b"20\r\n20\r\n40\r\n40\r\n20\r\n",
        "short": b"2\r\n3\r\n",
        "rounding": b"7.5\r\n6.5\r\nabc\r\n-3\r\n1e3\r\n",
        "one_line": b"1,2 , 3,4,5,6\r\n",
        "overflow": b"99999\r\n-40000\r\n1e400\r\n1d2\r\n+.5e1\r\n",
    },
    "serial_settings": {
        "baudot": b"com1:150,n,5,1",
        "ascii_110": b"com1:110,n,8,2",
        "ascii_300": b"COM1:300,E,7,2",
        "odd": b"com1:9600,o,8,1",
        "other_port": b"com2:150,n,5,1",
        "empty_speed": b"com1:,n,8,1",
        "negative": b"com1:-150,n,5,1",
    },
    # Read both as a stream from a server and as a script (see telnet_stream.cpp).
    "telnet_stream": {
        "greeting": bytes([255, 251, 3, 255, 253, 3, 255, 251, 1, 255, 254, 1, 255, 253, 0,
                           255, 251, 0, 255, 253, 44, 255, 250, 44, 107, 0, 255, 240]),
        "line_replies": bytes([255, 250, 44, 101, 0, 0, 0, 45, 255, 240, 255, 250, 44, 102, 5,
                               255, 240, 255, 250, 44, 103, 1, 255, 240, 255, 250, 44, 104, 1,
                               255, 240]),
        "every_byte": bytes(b for i in range(256) for b in ([i, i] if i == 255 else [i])),
        "in_use": bytes([255, 253, 44]) + b"Port already in use\r\n",
        "subnegotiation_escapes": bytes([255, 250, 44, 101, 255, 255, 0, 255, 255, 255, 240,
                                         65, 255, 250, 1, 2, 255, 251, 3, 66]),
        "script": bytes([0, 5, 1, 2, 255, 4, 5, 1, 44, 2, 44, 5, 101, 0, 0, 1, 44, 3, 7, 255,
                         9, 0]),
    },
    # A script of the socket, the server and the clock (see network_link.cpp): two
    # header bytes (the protocol, the addresses), then operations.
    "network_link": {
        "set_up_then_flood": bytes([0, 0, 5]) + link_receive(bytes([255, 253, 44]) + LINE_REPLIES)
        + link_receive(bytes([255, 251, 1, 255, 252, 1]) * 1400) + bytes([0x83, 25, 4, 200, 0x83, 25]),
        "stream_before_set_up": bytes([0, 0, 5]) + link_receive(b"NOISE 0123456789 " * 40)
        + bytes([0x83, 5]) + link_receive(b"NOISE " * 40) + bytes([0x83, 20]),
        "raw_held_then_closed": bytes([1, 0, 5]) + link_receive(b"Port already in use\r\n")
        + bytes([0x85, 0x83, 10, 0x83, 10]),
        "addresses_time_out": bytes([0, 2, 0x83, 30, 0x83, 30, 0x45, 0x83, 1, 5])
        + link_receive(bytes([255, 253, 44]) + LINE_REPLIES) + bytes([7, 158, 0, 4, 50])
        + link_receive(LINE_REPLIES) + bytes([6, 40, 5, 0x83, 5, 0x83, 50]),
    },
}

for target, text, lines in (("keys_baud", BAUDOT_TEXT, bytes([10, 21]) + CRLF),
                            ("keys_ia5term", ASCII_TEXT, b"RY\r\n")):
    seeds[target] = {
        "review_save_show_print": b"\x00" + kb_keys("F10") + kb_bytes(text * 2) + kb_keys("F10")
        + kb_keys("review marked", "save a", "show a", "print a", "D", "Esc")
        + kb_keys("Esc", "N", "Esc", "S"),
        "printer_fails": b"\x81" + kb_keys("F10") + kb_bytes(text * 3) + kb_keys("F10")
        + kb_keys("save a", "print a", "Space", "Esc"),
        "wrapped_review": b"\x00" + kb_keys("F10") + kb_bytes((text * 2)[:32]) + kb_repeat(16) + kb_keys("F10")
        + kb_keys("F5", "Down", "Down", "PgDn", "I", "Up", "F", "Esc", "save a", "save a over")
        + kb_keys("F8", "S"),
        "receive_mode_refusals": b"\x00" + kb_keys("F7", "Space", "F10", "F5", "Space", "F6", "Space")
        + kb_bytes(text) + kb_keys("F7", "b", "Backspace", "a", "Enter", "F9", "F2", "F8", "N"),
        "file_menu": b"\x00" + kb_keys("F6", "s", "Enter", "d", "p", "b", "Enter", "7", "Esc")
        + kb_keys("F6", "Esc"),
        "show_pauses": b"\x00" + kb_keys("F10") + kb_bytes(lines * 30) + kb_keys("F10", "save a")
        + kb_keys("show a", "Space", "Space", "Space", "Esc"),
        "write_fails": b"\x60" + kb_keys("F10") + kb_bytes(text) + kb_keys("F10", "F7", "b", "Enter")
        + kb_keys("Space", "F7", "a", "b", "Enter", "Backspace", "Backspace", "Enter", "F6", "s", "b")
        + kb_keys("Enter", "Esc"),
    }

for target, files in seeds.items():
    folder = HERE / "corpus" / target
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in files.items():
        (folder / name).write_bytes(data)
