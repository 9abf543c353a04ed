"""Writes a list file of N made-up records in mixed case, none blank: make_list.py N PATH."""
import random
import sys

WORDS = [w.encode() for w in (
    "apple Birch cedar Daisy elm Fern grape Hazel iris Juniper kale Lilac maple Nettle oak "
    "Poppy quince Rose sage Thyme ulmus Violet willow Yarrow zinnia").split()]


def main():
    count, path = int(sys.argv[1]), sys.argv[2]
    rng = random.Random(2026)
    with open(path, "wb") as out:
        chunk = []
        for n in range(count):
            key = b" ".join(rng.choice(WORDS) for _ in range(3)) + b" %d" % rng.randrange(10**6)
            first = b"C:\\PLACE\\%d" % n
            chunk.append(first.ljust(30)[:30] + b"note".ljust(30) + key.ljust(36)[:36])
            if len(chunk) == 65536:
                out.write(b"".join(chunk))
                chunk.clear()
        out.write(b"".join(chunk))


main()
