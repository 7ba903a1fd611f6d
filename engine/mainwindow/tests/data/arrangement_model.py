#!/usr/bin/env python3
"""The main window's default arrangement, modelled from its rules alone.

Input (argv[1], JSON): the window as it starts at 96 pixels per inch: the dock sites' widths,
row sizes and overlaps, the control bar's height, every tool bar's size, visibility, default
width and width limits, the shortcut items' names, tags, widths and bars, the item metrics of
the shortcut bars; argv[2] the mode (-1..3).
Output: one line per tool bar ("bar", index, shown, site, x, y, width, height: where the
arrangement puts it, before the dock sites lay their rows out again; a bar it does not place
keeps its place) and one per shortcut item ("item", name, bar, shown, and for a shown item its
x and width).
"""
import json
import sys

CONTROL, TRANSPORT, RECORD, PATTERN, MONITOR, CPU, TIME, ONLINE, SHORT1, SHORT2, SHORT3 = range(11)
ROWS = 16


def round_half_even(v):
    return round(v)  # Python rounds halves to even


def item_rules(mode, wide):
    """(name, bar, shown) in the order the items are placed."""
    editing = mode != 2
    rules = [(n, SHORT1, True) for n in ("ViewPLBtn", "ViewPRBtn", "ViewSSBtn", "ViewFXBtn", "ViewSBBtn",
                                         "ViewProjPickerBtn", "ViewPlugPickerBtn", "ViewTTBtn")]
    rules.append(("ArrangeBtn", SHORT1, wide))
    if mode != 3:
        rules.append(("UndoBtn", SHORT2, True))
    rules += [("SaveAsBtn", SHORT2, wide), ("RenderBtn", SHORT2, wide), ("EditAudioBtn", SHORT2, True),
              ("RecAudioBtn", SHORT2, True), ("SongSetBtn", SHORT2, wide), ("HelpBtn", SHORT2, True),
              ("AddStuffBtn", SHORT3, wide), ("CtrlKeyBtn", SHORT3, True), ("AltKeyBtn", SHORT3, True),
              ("ShiftKeyBtn", SHORT3, True), ("CutBtn", SHORT3, editing), ("CopyBtn", SHORT3, editing),
              ("PasteBtn", SHORT3, editing)]
    if mode == 3:
        rules.append(("UndoBtn", SHORT3, True))
    rules.append(("ParamCtrlBigBtn", SHORT3, editing))
    return rules


class Arrangement:
    def __init__(self, w, mode):
        self.w, self.mode = w, mode
        self.bars = [dict(b) for b in w["bars"]]
        # Each bar's items in z-order, bottom first.
        self.items = {i["name"]: dict(i) for i in w["items"]}
        self.order = {b: [i["name"] for i in w["items"] if i["bar"] == b] for b in range(11)}
        self.w96 = w["sites"]["top"]["width"]
        self.wide = self.w96 > 1280

    def place_items(self):
        m = self.mode
        for name, bar, shown in item_rules(m, self.wide):
            item = self.items[name]
            self.order[item["bar"]].remove(name)
            item["bar"], item["shown"] = bar, shown
            self.order[bar].append(name)  # moved in, or brought to the front
        for b in self.bars:
            b["shown"] = True
        if m <= 1:
            self.bars[SHORT3]["shown"] = False
        if self.w96 < 900 or m == 3:
            self.bars[ONLINE]["shown"] = False
        self.resize_shortcut_bars()
        for i in (CONTROL, PATTERN, ONLINE):
            self.bars[i]["width"] = self.bars[i]["default"]
        mon = self.bars[MONITOR]
        if m <= 1:
            width = round_half_even(mon["default"] * (1.2 if self.wide else 1.0))
        else:
            width = self.w["sites"]["bottom"]["width"]
            for i in (SHORT3, SHORT2, TIME, CPU):
                width -= self.bars[i]["width"]
            if self.bars[ONLINE]["shown"]:
                width -= self.bars[ONLINE]["width"]
        if mon["max"] > 0:
            width = min(width, mon["max"])
        mon["width"] = max(width, mon["min"])

    def resize_shortcut_bars(self):
        s = self.w["shortcut"]
        size, gap, margin = s["size"], s["gap"], s["margin"]
        for b in (SHORT1, SHORT2, SHORT3):
            x = s["left"]
            for name in self.order[b]:
                item = self.items[name]
                if not item["shown"]:
                    continue
                tag = item["tag"]
                width = item["width"] if tag == 520 else round_half_even(size * 1.15) if 500 <= tag <= 509 else size
                item["x"], item["width"] = x, width
                x += width + gap
            self.bars[b]["width"] = max(x + margin - gap, s["height"])

    def place_bars(self, shown_pass):
        self.site = "top"
        self.reset_rows()
        for i in (CONTROL, TRANSPORT, RECORD):
            self.place(i, shown_pass)
        self.y = 0
        if self.mode < 2:
            self.place(TIME, shown_pass)
            if self.mode == 1:
                self.place(SHORT2, shown_pass)
            self.place(MONITOR, shown_pass)
            self.place(CPU, shown_pass)
            if self.mode == 0:
                self.place(SHORT2, shown_pass)
            self.y = self.row
            self.place(PATTERN, shown_pass)
            self.place(SHORT1, shown_pass)
            self.available = float("inf")
            self.place(ONLINE, shown_pass)
            self.place(SHORT3, shown_pass)
        else:
            self.place(SHORT1, shown_pass)
            self.y = self.row
            self.place(PATTERN, shown_pass)
            self.site = "bottom"
            self.reset_rows()
            for i in (SHORT3, SHORT2, MONITOR, TIME, CPU):
                self.place(i, shown_pass)
            self.available = float("inf")
            self.place(ONLINE, shown_pass)

    def reset_rows(self):
        site = self.w["sites"][self.site]
        self.row, self.overlap, self.available = max(site["row"], 1), site["overlap"], site["width"]
        self.ends = [0] * ROWS
        self.y = 0

    def covered(self, y, h):
        first = min(max(y // self.row, 0), ROWS - 1)
        last = min(max((y + h - 1) // self.row, 0), ROWS - 1)
        return range(first, last + 1)

    def place(self, index, shown_pass):
        bar = self.bars[index]
        if bar["shown"] != shown_pass:
            return
        bar["site"] = self.site
        w, h = bar["width"], bar["height"]
        while True:
            x = max(self.ends[r] for r in self.covered(self.y, h))
            if x + w <= self.available:
                break
            below = max(self.y + self.row, self.w["control_height"])
            if below // self.row > ROWS - 1:
                break
            self.y = below
        bar["x"], bar["y"] = x, self.y
        for r in self.covered(self.y, h):
            self.ends[r] = x + w + self.overlap

    def widen_online(self):
        online = self.bars[ONLINE]
        if self.bars[SHORT3]["shown"] or not online["shown"] or online["site"] != "top":
            return
        room = self.w["sites"]["top"]["width"] - online["x"]
        if online["width"] < room <= online["width"] + 60:
            online["width"] = room

    def run(self):
        if self.mode >= 0:
            self.place_items()
        self.bars[CONTROL]["shown"] = True
        self.place_bars(True)
        if self.mode < 2:
            self.widen_online()
        if self.mode == 1:
            for i in (PATTERN, TIME):
                self.bars[i]["x"] = self.bars[TRANSPORT]["x"]
        self.place_bars(False)

    def lines(self):
        out = []
        for i, b in enumerate(self.bars):
            out.append("bar %d %d %s %d %d %d %d" % (i, b["shown"], b["site"], b["x"], b["y"], b["width"], b["height"]))
        for name in sorted(self.items):
            item = self.items[name]
            line = "item %s %d %d" % (name, item["bar"], item["shown"])
            if item["shown"]:
                line += " %d %d" % (item["x"], item["width"])
            out.append(line)
        return out


def main():
    window = json.loads(sys.argv[1])
    a = Arrangement(window, int(sys.argv[2]))
    a.run()
    print("\n".join(a.lines()))


if __name__ == "__main__":
    main()
