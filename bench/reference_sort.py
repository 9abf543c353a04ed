"""The reference job done in memory: back up the list file, sort its records the way the program
sorts them (by the work-file line: sortText, firstText, secondText, letters folded to capitals,
ties in byte order), write them back. ASCII data only, as make_list.py writes."""
import shutil
import sys

FOLD = bytes.maketrans(b"abcdefghijklmnopqrstuvwxyz", b"ABCDEFGHIJKLMNOPQRSTUVWXYZ")


def main():
    path = sys.argv[1]
    shutil.copyfile(path, path[:-4] + "-lst.old")
    with open(path, "rb") as f:
        data = f.read()
    records = [data[i:i + 96] for i in range(0, len(data) - len(data) % 96, 96)]

    def line(r):
        return b'"' + r[60:96] + b'","' + r[0:30] + b'","' + r[30:60] + b'"'

    records.sort(key=lambda r: (line(r).translate(FOLD), line(r)))
    with open(path, "r+b") as f:
        f.write(b"".join(records))


main()
