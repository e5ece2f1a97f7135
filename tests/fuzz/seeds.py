#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (tests/fuzz/corpus/<target>/) from the demo
medium and the test fixtures: small, real inputs from which the fuzzers start.

    tests/fuzz/seeds.py [packer]

packer: the build's message table packer (zevpack, a host program), for the packed seeds;
without it only the plain seeds are written. Run it again after the medium's files change.
"""
import os
import struct
import zlib
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.normpath(os.path.join(here, '..', '..'))
corpus = os.path.join(here, 'corpus')


def read(path):
    with open(os.path.join(root, path), 'rb') as f:
        return f.read()


def write(target, name, data):
    folder = os.path.join(corpus, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def text_arg(text):
    """A text as FuzzedDataProvider's ConsumeRandomLengthString reads it: backslashes doubled,
    ended by a backslash and another character."""
    return text.replace(b'\\', b'\\\\') + b'\\ '


def table_excerpt(lines_per_section=24):
    """The head of each section of the medium's message table: every form of its grammar, small."""
    out, count = [], 0
    for line in read('medium/zevstr.txt').splitlines(keepends=True):
        if line.startswith(b'['):
            count = 0
        if count < lines_per_section:
            out.append(line)
        count += 1
    return b''.join(out)


def pack(packer, data):
    with tempfile.TemporaryDirectory() as tmp:
        source, packed = os.path.join(tmp, 'in.txt'), os.path.join(tmp, 'out.bin')
        with open(source, 'wb') as f:
            f.write(data)
        subprocess.run([packer, source, packed], check=True, stdout=subprocess.DEVNULL)
        with open(packed, 'rb') as f:
            return f.read()


def packed_image(pairs, text):
    """A packed image by hand: the head byte, the pairs, then the text with its codes."""
    return bytes([128 + len(pairs)]) + b''.join(bytes(p) for p in pairs) + text


def nested_too_deep():
    """Pair k stands for pair k - 1 and a letter: code 128 + 19 needs 20 pending bytes."""
    pairs = [(ord('a'), ord('b'))] + [(128 + k - 1, ord('c')) for k in range(1, 20)]
    return packed_image(pairs, b'[indy]\n1 "' + bytes([128 + 19]) + b'"\n')


def resource_list(descriptors):
    """A resource list of one full descriptor holding the given partial descriptors."""
    full = struct.pack('<IIHHI', 5, 0, 1, 1, len(descriptors)) + b''.join(descriptors)
    return struct.pack('<I', 1) + full


def port(start, length, share=1):
    return struct.pack('<BBHQI', 1, share, 0, start, length)


def interrupt(level, share=1):
    return struct.pack('<BBHIII', 2, share, 0, level, level, 0xffffffff)


def journal_field(value):
    """A field of a journal line: the printable bytes as they are, the others, the blank, "%" and
    "*" as %hh; the empty field as %-."""
    if not value:
        return b'%-'
    out = b''
    for c in value:
        out += b'%%%02x' % c if c <= 0x20 or c >= 0x7f or c in b'%*' else bytes([c])
    return out


def journal(records):
    """A journal: its header, then each record (a list of fields after its kind's words), each
    line numbered, with its CRC-32 and CR LF."""
    lines = []
    for number, fields in enumerate([[b'journal', b'1', b'7']] + records):
        body = b' '.join([str(number).encode()] + [journal_field(f) for f in fields])
        lines.append(body + b' *%08x\r\n' % zlib.crc32(body))
    return b''.join(lines)


def main():
    packer = sys.argv[1] if len(sys.argv) > 1 else None
    excerpt = table_excerpt()

    write('strtable', 'medium_english.txt', b'\x01' + excerpt)
    write('strtable', 'medium_deutsch.txt', b'\x00' + excerpt)
    write('strtable', 'fixture_table.txt', b'\x01' + read('tests/data/strtable/table.txt')[:4096])
    write('packedfile', 'plain_escapes.txt', b'[indy]\n1 "a\\^e\\\\b\\"c" 1 2 ; x\n"\\n more"\r\nlong \\\nline\n')
    write('bytepair', 'table_lines.txt', excerpt[:512])
    write('packedfile', 'nested_too_deep.bin', nested_too_deep())
    write('strtable', 'nested_too_deep.bin', b'\x01' + nested_too_deep())
    if packer:
        write('strtable', 'medium_packed.bin', b'\x01' + pack(packer, excerpt))
        write('packedfile', 'medium_packed.bin', pack(packer, excerpt))

    write('resdecode', 'port_and_interrupt.bin', resource_list([port(0x300, 8), interrupt(10, 3)]))
    write('resdecode', 'two_full.bin', struct.pack('<I', 2) + resource_list([port(0x2e8, 8)])[4:] +
          resource_list([interrupt(5), port(0xd000, 0x20)])[4:])

    write('paramlist', 'r3pci.bin', b'\0'.join([
        b'Ctrl1:PROTOCOL', b'DSS1 6', b'Ctrl1:SPID', b'0123', b'Ctrl1:SPID2', b'4567',
        b'Ctrl1:DN', b'555', b'Ctrl1:DN2', b'556', b'Mode', b'1', b'', b'']))

    inf, ini = read('medium/r3pciset.inf'), read('medium/setup.ini')
    write('sectionlists', 'inf_files.bin', text_arg(b'ZEV.Files,R3pci.KeepFiles') + text_arg(b'R3pci') + inf)
    write('sectionlists', 'setup_copy_list.bin',
          text_arg(b'Drv,WinSys32,Win,Firmware,Programs') + text_arg(b'Win') + ini)
    write('sectionlists', 'setup_card_type.bin', text_arg(b'R3pci') + text_arg(b'R3') + ini)

    integers = struct.pack('<IiBB', 7, -1, 1, 2)  # read from the end: size, number, codes
    for name, fmt in [('insert', b'Setup installiert %s in %s.'), ('numbers', b'Fehler %d (%04u, %x) %% %c %ls'),
                      ('escapes', b'a\\^e\\nb\\"c\\\\d')]:
        write('msgformat', name + '.bin', text_arg(b'C:\\ZEV\\ISDN') + text_arg(fmt) + integers)

    # texts: the two texts from the front, the Program Manager's answer, then the numbers read
    # from the end (output size, character width, width, two-byte code page).
    numbers = b'\x00\x40\x03\x01\x50\x01'
    write('texts', 'wrap.bin', text_arg(b'Setup kopiert jetzt die Dateien.\r\nBitte warten Sie.') +
          text_arg(b'SEPARATOR') + b'ZEV ISDN,zevisdn.grp,3,1' + numbers)
    long_text = b' '.join([b'Der Treiber des Controllers wird jetzt gestartet.'] * 8)
    write('texts', 'long_text.bin', text_arg(long_text) + text_arg(b'SEPARATOR') + b'x,y,12' + numbers)
    write('texts', 'progman.bin', text_arg(b'[AddItem("%s","%s",%s,%d)]') +
          text_arg(b'C:\\ZEV\\ISDN\\zevmon.exe') + b'Autostart,autostart.grp,0' + numbers)

    # answerfile: the demo medium's answer file, and a walk with every kind of key.
    write('answerfile', 'medium_unattended.ini', read('medium/unattended.ini'))
    write('answerfile', 'every_key.ini', b'\r\n'.join([
        b'; Seite 115: IoAndIrq', b'[Page 115]', b'Name=IoAndIrq', b'IoAddress=462', b'Interrupt = 472', b'Button=Back',
        b'[Page 111]', b'Option=4003', b'CheckBox=1', b'Button=Cancel',
        b'# Seite 129', b'[ Page 129 ]', b'Edit2000= 0123 ', b'Edit2001=', b'Button=Next',
        b'[Box 1057]', b'Answer=Yes', b'[Box 500]', b'Answer=Cancel', b'']))

    # journal: a run of the demo installation as the program journals it, one of each kind, and
    # a run that was killed in the middle of writing a line.
    every = [
        [b'place', b'C:\\ZEV'], [b'dir', b'C:\\ZEV'], [b'dir', b'C:\\ZEV\\ISDN'],
        [b'dirgone', b'C:\\ZEV\\ISDN\\Old'],
        [b'temp', b'C:\\ZEV\\ISDN\\ZEV1a2b.tmp'], [b'new', b'C:\\ZEV\\ISDN\\setup.exe'],
        [b'kept', b'C:\\windows\\system32\\capi2032.dll', b'C:\\windows\\system32\\ZEV3c.tmp'],
        [b'attrib', b'C:\\ZEV\\ISDN\\r3.t4', b'33'],
        [b'key', b'HKLM\\SOFTWARE\\ZEV'],
        [b'value', b'HKLM\\SYSTEM\\CurrentControlSet\\Control\\ServiceGroupOrder', b'List', b'7',
         b'54444900005a45562043415049000000'],
        [b'value', b'HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run', b'ZEV ISDN', b'none'],
        [b'keygone', b'HKLM\\SOFTWARE\\ZEV\\ISDN\\1\\2', b'2', b'Protocol', b'1', b'4453533100', b'', b'4',
         b'01000000'],
        [b'acl', b'HKLM\\SOFTWARE\\ZEV', b'01000480'],
        [b'service', b'r3cbase', b'created'], [b'service', b'r3cbase', b'started'],
        [b'service', b'ZEVLoad', b'stopped'],
        [b'service', b'ZEVLoad', b'deleted', b'16', b'2', b'1', b'%SystemRoot%\\System32\\zevlsvc.exe',
         b'ZEV CAPI', b'72336362617365000000', b'ZEVLoad'],
        [b'progman', b'group', b'ZEV ISDN'], [b'progman', b'item', b'ZEV ISDN', b'R3 Readme'],
        [b'commit'],
    ]
    write('journal', 'every_kind.jnl', journal(every))
    killed = journal(every[:7])
    write('journal', 'killed_while_writing.jnl', killed + journal([[b'key', b'HKLM\\SOFTWARE\\ZEV\\ISDN']])[60:90])

    write('paths', 'install_dir.bin', text_arg(b'Programme') +
          text_arg(b'C:\\ZEV\\ISDN\\Programme\\..\\Treiber\\') + b'\x01\x02\x00\x01')
    write('paths', 'two_byte.bin', text_arg(b'\x83\x5c') + text_arg(b'C:\\\x83\x5c\\x\x81') + b'\x01\x03\xff\x00')

    # pathrules: a name, the sections (or a second path), a list file, and the buffer size read
    # from the end: the medium's INF file and copy list, the names of the hostile media.
    write('pathrules', 'inf_files.bin', text_arg(b'readme.wri') + text_arg(b'ZEV.Files,R3pci.KeepFiles') + inf +
          b'\x40')
    write('pathrules', 'copy_list.bin', text_arg(b'readme.wri=..\\..\\windows\\win.ini,1,0,0,0,0,0,') +
          text_arg(b'Drv,WinSys32,Win,Firmware,Programs') + ini + b'\x10')
    hostile = b'\r\n'.join([
        b'[ZEV.Files]', b'..\\..\\windows\\win.ini', b'C:\\windows\\system32\\kernel32.dll', b'\\boot.ini',
        b'capi2032.dll:x', b'...\\x.dll', b'sub\\.. \\..\\x', b'con.dll', b'lpt1', b'a.dll', b'sub\\b.dll',
        b';' + b'-' * 140 + b'readme.wri=..\\..\\windows\\evil8.txt,1,0,0,0,0,0,', b'x' * 200, b''])
    write('pathrules', 'hostile_names.bin', text_arg(b'..\\..\\windows') + text_arg(b'ZEV.Files') + hostile + b'\x05')
    write('pathrules', 'search_list.bin', text_arg(b' "C:\\Program Files\\x" ;;.; C:\\WINNT\\system32;\\\\srv\\s;') +
          text_arg(b'C:\\WINNT') + b'\x20')

    write('pathrules', 'commands.bin', text_arg(b'rundll32.exe shell32.dll,Control_RunDLL sysdm.cpl @1') +
          text_arg(b'"C:\\ZEV\\ISDN\\zevload.exe" -silent -load') + b'\x60')


if __name__ == '__main__':
    main()
