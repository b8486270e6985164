"""Checks a headless run of a way into the game: each stage's log line after the one before,
the dinosaur walked more than a distance (5 m unless given) between two stages, no error line,
exit code 0, and the timeline quit the game well before the run's time limit."""
import os
import re
import sqlite3


def returning_player(data_dir):
    """Makes `data_dir` a device whose player finished the practice tutorial and saw the menu
    walkthrough, as every way into the game needs: the menu then opens on its play button."""
    os.makedirs(data_dir, exist_ok=True)
    db = sqlite3.connect(os.path.join(data_dir, "prefs.sqlite3"))
    db.execute("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)")
    # Type 0: an integer preference.
    db.executemany("INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?, 0, ?)",
                   [("TutorialCompleted", 1), ("FirstTimeBackFromTutorial", 0), ("TutorialShown", 1)])
    db.commit()
    db.close()


def first_way_stages(player, template):
    """The stages of the first way in (selection screen, "GameScene") for one free dinosaur."""
    p, t = re.escape(player), re.escape(template)
    return [
        ("start", r"Veldarra started: MenuScene$"),
        ("play", r"\[TUTORIAL\] Botón de jugar presionado$"),
        ("selection", rf"\[PlayerSelection\] Player seleccionado: {p} \({t}\)$"),
        ("hand-off", rf"\[PlayerSelection\] Cargando GameScene con {t} \(terrestre\)$"),
        ("scene load", r"\[SPAWN\] Spawn points terrestres: 3, acuáticos: 2$"),
        ("stored choice", rf"\[AQUATIC FINAL\] {t} es terrestre \(según la preferencia guardada\)$"),
        ("spawn", rf"\[SPAWN\] {t} creado en un spawn point terrestre en \((.+), (.+), (.+)\)$"),
        ("local player", r"Configurando dinosaurio: (Player_\d{4}), AI: False, RandomSkin: True$"),
        ("ready", r"Jugador listo en la partida\.$"),
        ("end of play", r"\[SPAWN\] (Player_\d{4}) termina la partida en \((.+), (.+), (.+)\)$"),
        ("exit", r"Veldarra stopped$"),
    ]


def match_stages(lines, stages, label=""):
    """Finds each stage's line after the one before: the matches by stage name, and a failure
    line for each stage not found."""
    prefix = label + " " if label else ""
    found, failures, at = {}, [], 0
    for name, pattern in stages:
        for i in range(at, len(lines)):
            m = re.match(pattern, lines[i])
            if m:
                found[name], at = m, i + 1
                print(f"ok   {prefix}{name}: {lines[i]}")
                break
        else:
            failures.append(f"no '{name}' line after line {at}")
    return found, failures


def check(log_path, rc, took, stages, walk_from, walk_to, same_name=(), min_walk=5):
    """`stages`: (name, pattern) in order; `walk_from` / `walk_to`: stages whose last three groups
    are x, y, z; `same_name`: stages whose first group must be the same player name."""
    lines = open(log_path, encoding="utf-8").read().splitlines()
    found, failures = match_stages(lines, stages)
    if walk_from in found and walk_to in found:
        a = [float(v) for v in found[walk_from].groups()[-3:]]
        b = [float(v) for v in found[walk_to].groups()[-3:]]
        walked = ((b[0] - a[0]) ** 2 + (b[2] - a[2]) ** 2) ** 0.5
        print(f"{'ok  ' if walked > min_walk else 'FAIL'} the stick walked it {walked:.1f} m (from {a} to {b})")
        if walked <= min_walk:
            failures.append("the dinosaur did not walk")
    names = {found[n].group(1) for n in same_name if n in found}
    if len(names) > 1:
        failures.append("the player's name changes between stages: " + ", ".join(sorted(names)))
    errors = [l for l in lines if l.startswith("[error]")]
    if errors:
        failures.append("error lines: " + "; ".join(errors[:5]))
    if rc != 0:
        failures.append(f"exit code {rc}")
    if took >= 50:
        failures.append(f"the timeline did not quit the game ({took} s)")
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0
