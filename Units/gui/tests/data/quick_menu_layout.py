#!/usr/bin/env python3
"""Lays out one popup menu window from its rules alone. Reads a case as JSON (first argument)
and writes what the window must look like as text lines (second argument).
Run by the menu window tests: python3 quick_menu_layout.py case.json out.txt

The case holds the look's metrics ("prop"), the menu's options, column width, popup alignment
and the window's alignment, level and whether it shows the menu's popup item, the work area and
screen margins, the point, and one entry per child with the text widths the test measured
(caption, shortcut, icon, label; -1 for none). "hits" are client points asked for their item
before and after the keyboard selections ("keys", item indexes) that scroll the window.

Lines:
  window X Y W H
  bar hidden | bar L T W H max line page
  gutter 0|1 arrows 0|1 image W
  column i first width gap
  item i L T R B column
  selected i|none
  executed i|none
  xofs N                (after the first selection)
  hit X Y i|none        (then again after the keys)
  key i xofs
"""
import json
import sys


def measure(c, it, p):
    if it['kind'] == 'line':
        return 0, 2 * p['SepVSpacing'] + p['SepHeight']
    if it['kind'] == 'label':
        h = p['LSepVSpacing']
        if it['ellipsis']:
            return 0, h
        w = it['label_w'] + 2 * p['HSpacing'] + 1 - (p['SubArrowWidth'] if c['arrows'] else p['NoSubArrowWidth'])
        if p['LSepIndent'] > 0:
            w += 2 * p['LSepIndent'] - (p['GutterWidth'] if c['gutter'] else p['NoGutterWidth'])
        else:
            w += p['HSpacing']
        return w, h
    text = it['caption_w']
    if it['icon_w'] >= 0:
        c['image'] = max(c['image'], it['icon_w'] + p['ImageSpacing'])
    if it['shortcut_w'] >= 0:
        text += it['shortcut_w'] + p['ShortCutSpacing']
    return 2 * p['HSpacing'] + text + 1, p['VSpacing']


def layout(case):
    p = case['prop']
    bl, bt, br, bb = p['Border']
    frame = p['BorderFrameSize']
    scale = p['Scale']
    items = case['items']
    n = len(items)
    out = []
    c = {'image': 0}

    bar_h = int(round(17 * scale)) | 1
    c['gutter'] = not (case['options'] & 1)
    c['arrows'] = not (case['options'] & 2)
    for it in items:
        if it['checked'] or it['radio'] or it['autocheck'] or it['image_low'] != 0xFFFF:
            c['gutter'] = True
        if it['children']:
            c['arrows'] = True

    wl, wt, wr, wb = case['work']
    ml, mt, mr, mb = case['margins']
    avail_w = wr - wl - ml - mr
    avail_h = wb - wt - mt - mb - 2 * frame
    min_x, min_y = wl + ml, wt + mt
    single = case['column_width'] > 0 and case['first_window'] and (case['options'] & 8)

    cols = [[0, 0, 0]]  # first, width, gap
    bounds = [[0, 0, 0, 0] for _ in items]
    column_of = [0] * n
    y = frame + bt
    col_h = bt + bb
    max_h = 0
    not_radio = n
    initial = None
    checked_radio = None
    for i, it in enumerate(items):
        visible = it['visible'] and not (it['hide_if_child'] and case['sub_level'] >= 1)
        it['shown'] = visible
        selectable = visible and it['enabled'] and it['kind'] == 'item'
        it['selectable'] = selectable
        column_of[i] = len(cols) - 1
        if not visible:
            continue
        if it['default'] and selectable:
            initial = i
        if it['radio']:
            not_radio -= 1
            if it['checked']:
                checked_radio = i
        w, h = measure(c, it, p)
        if avail_h - bar_h + 1 < col_h + h or it['break'] != 0:
            cols[-1][2] = (frame if it['break'] == 1 else p['ColSepWidth']) + br + bl
            max_h = max(max_h, col_h)
            col_h = bt + bb + h
            cols.append([i, w, 0])
            y = frame + bt
            column_of[i] = len(cols) - 1
        else:
            col_h += h
            cols[-1][1] = max(cols[-1][1], w)
        bounds[i][1] = y
        bounds[i][3] = y + h
        y += h
    height = max(max_h, col_h) + 2 * frame

    extra = (p['GutterWidth'] if c['gutter'] else p['NoGutterWidth']) + \
        (p['SubArrowWidth'] if c['arrows'] else p['NoSubArrowWidth']) + c['image']
    for col in cols:
        col[1] += extra
    if single:
        widest = max([case['column_width']] + [col[1] for col in cols])
        for col in cols:
            col[1] = widest
    total = 2 * frame + bl + br + sum(col[1] for col in cols) + sum(col[2] for col in cols[:-1])
    max_col = max(col[1] for col in cols)
    if total < p['MinWidth']:
        cols[-1][1] += p['MinWidth'] - total
        total = p['MinWidth']
    x0 = frame + bl
    col = 0
    for i, it in enumerate(items):
        while col < column_of[i]:
            x0 += cols[col][1] + cols[col][2]
            col += 1
        if it['shown']:
            bounds[i][0] = x0
            bounds[i][2] = x0 + cols[col][1]

    v = max_col + 2 * frame + bl + br if single else min(total, avail_w)
    with_bar = len(cols) > 1 and (v < total or single)
    bar_max = total - v
    if with_bar:
        height += bar_h - 1
        line = max_col + p['ColSepWidth'] if case['column_width'] != 0 else 50

    x, y = case['point']
    if case['first_window']:
        if case['popup_align'] == 'left':
            x -= v
        elif case['popup_align'] == 'top':
            y -= height
    if case['alignment'] == 'right':
        x += 1 - v
    elif case['alignment'] == 'center':
        x -= v // 2
    x = max(min_x, min(x, min_x + avail_w - v))
    # avail_h is the rows' height: the frame fits beside it, so 12 pixels stay free below.
    y = max(min_y, min(y, min_y + avail_h + 2 * frame - height))
    out.append(f'window {x} {y} {v} {height}')
    if with_bar:
        out.append(f'bar {frame} {height - bar_h - frame} {v - 2 * frame} {bar_h} {bar_max} {line} {4 * line}')
    else:
        out.append('bar hidden')
    out.append(f'gutter {int(c["gutter"])} arrows {int(c["arrows"])} image {c["image"]}')
    for k, (first, width, gap) in enumerate(cols):
        out.append(f'column {k} {first} {width} {gap}')
    for i, b in enumerate(bounds):
        out.append(f'item {i} {b[0]} {b[1]} {b[2]} {b[3]} {column_of[i]}')

    if initial is None and not_radio == 0:
        initial = checked_radio
    out.append(f'selected {"none" if initial is None else initial}')
    executed = initial is not None and items[initial]['children'] and items[initial]['selectable']
    out.append(f'executed {initial if executed else "none"}')

    def hit(hx, hy, xofs):
        if hx < frame or hx >= v - frame or hy < frame:
            return 'none'
        end = frame + bl
        for k, (first, width, gap) in enumerate(cols):
            end += width + gap
            if end - bl <= hx + xofs:
                continue
            last = cols[k + 1][0] if k + 1 < len(cols) else n
            for i in range(first, last):
                if bounds[i][3] > hy:
                    return str(i)
            return 'none'
        return 'none'

    scroll = {'xofs': 0}

    def select_by_key(i):
        # Scrolled into view when the scroll bar shows; its position stays within 0..max.
        if not with_bar:
            return
        left = bounds[i][0] + bl - frame
        right = bounds[i][2] + 2 * bl - frame
        client = v - 2 * frame
        position = scroll['xofs']
        if scroll['xofs'] >= left:
            position = left
        elif right >= client + scroll['xofs']:
            position = right - client
        scroll['xofs'] = max(0, min(position, bar_max))

    if initial is not None:
        select_by_key(initial)
    out.append(f'xofs {scroll["xofs"]}')
    for hx, hy in case['hits']:
        out.append(f'hit {hx} {hy} {hit(hx, hy, scroll["xofs"])}')
    for i in case['keys']:
        select_by_key(i)
        out.append(f'key {i} {scroll["xofs"]}')
    if case['keys']:
        for hx, hy in case['hits']:
            out.append(f'hit {hx} {hy} {hit(hx, hy, scroll["xofs"])}')
    return out


def main():
    with open(sys.argv[1]) as f:
        case = json.load(f)
    with open(sys.argv[2], 'w') as f:
        f.write('\n'.join(layout(case)) + '\n')


if __name__ == '__main__':
    main()
