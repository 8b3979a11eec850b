#!/usr/bin/env python3
"""Writes a simulator folder with world-sized navigation files for the
navigation-data benchmark: a default apt.dat of about 35,000 land airports in
2.5 million lines (about 100 MB, mostly taxiway, pavement, gate and frequency
rows that the airport reader skips) and an earth_nav.dat of about 30,000 rows.
The content is random but deterministic and follows the published formats.

usage: make_world.py FOLDER
"""
import math
import os
import random
import string
import sys

AIRPORTS = 35_000
HELIPORTS = 3_000
NAVAIDS = 30_000


def icao_codes(rng, count):
    seen = set()
    while len(seen) < count:
        seen.add("".join(rng.choice(string.ascii_uppercase) for _ in range(4)))
    codes = sorted(seen)
    rng.shuffle(codes)
    return codes


def name(rng):
    words = ["Regional", "Intl", "Municipal", "Field", "Airpark", "County", "Airstrip", "Memorial", "Valley"]
    place = "".join(rng.choice(string.ascii_lowercase) for _ in range(rng.randint(4, 10))).capitalize()
    return place + " " + " ".join(rng.sample(words, rng.randint(1, 2)))


def runway_row(rng, lat, lon, heading, length_m):
    # Ends on a small flat patch: metres to degrees near the airport.
    dlat = length_m * math.cos(math.radians(heading)) / 111_195.0
    dlon = length_m * math.sin(math.radians(heading)) / (111_195.0 * max(math.cos(math.radians(lat)), 0.05))
    first = round(heading / 10) % 36 or 36
    second = (first + 18) % 36 or 36
    disp = rng.choice([0, 0, 0, 150, 300])
    return (f"100 {rng.choice([23, 30, 45, 60]):.2f} {rng.choice([1, 2, 3])} 0 0.25 {rng.randint(0, 1)} 2 1 "
            f"{first:02d} {lat:.8f} {lon:.8f} {disp:.2f} 0.00 {rng.randint(1, 3)} {rng.randint(0, 11)} 0 1 "
            f"{second:02d} {lat + dlat:.8f} {lon + dlon:.8f} 0.00 0.00 {rng.randint(1, 3)} {rng.randint(0, 11)} 0 1")


def skipped_rows(rng, lat, lon, count):
    """Rows of the kinds real airports are made of, none of which the reader takes."""
    rows = []
    node = 0
    while len(rows) < count:
        kind = rng.random()
        x = lat + rng.uniform(-0.01, 0.01)
        y = lon + rng.uniform(-0.01, 0.01)
        if kind < 0.45:
            rows.append(f"111 {x:.8f} {y:.8f}")
        elif kind < 0.6:
            rows.append(f"112 {x:.8f} {y:.8f} {x + 0.0001:.8f} {y + 0.0001:.8f} 1")
        elif kind < 0.7:
            rows.append(f"1201 {x:.8f} {y:.8f} both {node} A{node}")
            node += 1
        elif kind < 0.78:
            rows.append(f"1202 {max(node - 2, 0)} {max(node - 1, 0)} twoway taxiway A")
        elif kind < 0.84:
            rows.append(f"110 1 0.25 {rng.uniform(0, 360):.2f} Taxiway")
        elif kind < 0.9:
            rows.append(f"1300 {x:.8f} {y:.8f} {rng.uniform(0, 360):.2f} gate jets|turboprops Gate {node}")
        elif kind < 0.95:
            rows.append(f"20 {x:.8f} {y:.8f} {rng.uniform(0, 360):.2f} 0 2 {{@Y}}A{{@L}}B")
        else:
            rows.append(f"{rng.choice([1050, 1051, 1052, 1053, 1054, 1055, 1056])} {rng.randint(118000, 136975)} Freq")
    return rows


def write_airports(path, rng):
    codes = icao_codes(rng, AIRPORTS + HELIPORTS)
    lines = ["I", "1100 Version - data cycle 2024.01. Glideward benchmark world.", ""]
    for i in range(AIRPORTS):
        lat = rng.uniform(-60, 70)
        lon = rng.uniform(-179.9, 179.9)
        size = rng.random()
        if size < 0.6:
            runways, rows = 1, 16
        elif size < 0.9:
            runways, rows = 2, 75
        else:
            runways, rows = rng.randint(3, 4), 320
        lines.append(f"1 {rng.randint(0, 9000)} 0 0 {codes[i]} {name(rng)}")
        lines.append(f"1302 city {name(rng).split()[0]}")
        lines.append(f"1302 icao_code {codes[i]}")
        lines.append(f"1302 datum_lat {lat:.6f}")
        lines.append(f"1302 datum_lon {lon:.6f}")
        heading = rng.uniform(0, 180)
        for r in range(runways):
            lines.append(runway_row(rng, lat + r * 0.003, lon, (heading + r * 45) % 360,
                                    rng.choice([800, 1200, 1800, 2500, 3200])))
        lines.extend(skipped_rows(rng, lat, lon, rows))
        lines.append("")
        if i % 12 == 0:
            helipad = codes[AIRPORTS + i // 12]
            lines.append(f"17 {rng.randint(0, 3000)} 0 0 {helipad} {name(rng)} Heliport")
            lines.append(f"102 H1 {lat + 0.05:.8f} {lon:.8f} 0.00 15.00 15.00 1 0 0 0.25 0")
            lines.append("")
    lines.append("99")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return len(lines)


def write_navaids(path, rng):
    lines = ["I", "1200 Version - data cycle 2401, build 20240101, metadata NavXP1200. Glideward benchmark world.", ""]
    for i in range(NAVAIDS):
        lat = rng.uniform(-60, 70)
        lon = rng.uniform(-179.9, 179.9)
        ident = "".join(rng.choice(string.ascii_uppercase) for _ in range(4))
        kind = rng.random()
        course = rng.uniform(0, 360)
        if kind < 0.3:
            lines.append(f"2 {lat:.8f} {lon:.8f} 0 {rng.randint(190, 1750)} 50 0.000 {ident[:3]} ENRT XX {ident} NDB")
        elif kind < 0.55:
            lines.append(f"3 {lat:.8f} {lon:.8f} 0 {rng.randint(10800, 11795)} 130 3.000 {ident[:3]} ENRT XX {ident} VOR")
        elif kind < 0.7:
            lines.append(f"12 {lat:.8f} {lon:.8f} 0 {rng.randint(10800, 11795)} 18 0.000 I{ident[:3]} XXXX XX 09 DME-ILS")
        elif kind < 0.83:
            lines.append(f"4 {lat:.8f} {lon:.8f} 0 {rng.randint(10810, 11195)} 18 "
                         f"{int(course) * 360 + course:.3f} I{ident[:3]} XXXX XX 09 ILS-cat-I")
        elif kind < 0.86:
            lines.append(f"5 {lat:.8f} {lon:.8f} 0 {rng.randint(10810, 11195)} 18 "
                         f"{int(course) * 360 + course:.3f} I{ident[:3]} XXXX XX 09 LOC")
        elif kind < 0.97:
            lines.append(f"6 {lat:.8f} {lon:.8f} 0 {rng.randint(10810, 11195)} 10 "
                         f"{300000 + course:.3f} I{ident[:3]} XXXX XX 09 GS")
        else:
            lines.append(f"7 {lat:.8f} {lon:.8f} 0 0 0 {course:.3f} ---- XXXX XX 09 OM")
    lines.append("99")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    rng = random.Random(20240101)
    apt_dir = os.path.join(root, "Resources", "default scenery", "default apt dat", "Earth nav data")
    nav_dir = os.path.join(root, "Resources", "default data")
    packs_dir = os.path.join(root, "Custom Scenery")
    for d in (apt_dir, nav_dir, packs_dir):
        os.makedirs(d, exist_ok=True)
    with open(os.path.join(packs_dir, "scenery_packs.ini"), "w") as f:
        f.write("I\n1000 Version\nSCENERY\n\nSCENERY_PACK *GLOBAL_AIRPORTS*\n")
    count = write_airports(os.path.join(apt_dir, "apt.dat"), rng)
    write_navaids(os.path.join(nav_dir, "earth_nav.dat"), rng)
    print(f"{root}: apt.dat of {count} lines")


if __name__ == "__main__":
    main()
