#!/usr/bin/env python3
# Writes mixer_layout.csv: the mixer strips' measures for every view mode at three scales and
# several panel heights, worked out here on their own from the layout rules, with no icons,
# every track docked in the middle, the default split ratio and no scrolling. Each row holds its
# inputs, then the measures. Run: python3 mixer_layout.py > mixer_layout.csv
import math

def layout(mode, s, ph, wave, used_on_3, ss=True, cables=True, pp=True):
    S = lambda x: math.floor(x * s)
    E = lambda x: S(x) & ~1
    wide = 1 if mode >= 2 else 0
    px, rs = 1, 1
    scroller = S(10)
    f = 1 if pp else 1.4
    slot_font = round(max(7 * s, 9) * f)
    line_h = round(1.25 * slot_font)
    mute = S(14)
    widest = S(70)
    num_font = S(16)

    w = E(20) if mode <= 3 else E(22)
    if wide:
        b = S(1 + (mode == 2) + (mode > 3) + 8 * (mode == 5))
        sw = 2 * (w + b)
    else:
        b = 1 if mode == 1 else 0
        sw = w + 2 * b
    gap = S(5 + wide)
    if wave:
        mw = w + b - S(10) - 4 * px if mode == 5 else w + 2 * b - 4 * px
    else:
        mw = w - 2 * S(5 - wide)
    mwc = w + 2 * px if mode == 5 else w - 4 * px
    m = min(S(16), max(0, round((ph - S(600)) / 16)))
    if mode == 5:
        srh = 2 * w - 2 * S(6)
    elif wide:
        srh = 2 * w - 2 * S(7)
    else:
        srh = E(19)
    ssk = srh if wide else E(19)
    if mode == 2:
        pan = 2 * w - 2 * S(5)
    elif wide:
        pan = 2 * w - 2 * S(4)
    else:
        pan = sw - 2
    fader = E(21) if mode <= 2 else E(39)
    srt = ph - srh - S(2 + 6 * (1 if cables else 0)) - scroller
    y0 = srt - S(13) - m
    stereo = ss and (mode == 2 or ph > S(460))

    longest = 10 if used_on_3 else 0
    rows = min(10, max(1, longest + 1))
    by_panel = int(round((ph - S(200)) / 4) / rows)  # truncating division
    rh = min(round(17 * f * s), max(round(1.1 * slot_font), by_panel))
    rh = rh | 1 if line_h % 2 else (rh + 1) & ~1
    rh += rs

    def stack(current):
        y = y0 - w  # record button
        if not current and (wide or ph > S(420)) and mode <= 2:
            y -= w  # delay button above it
        if mode <= 2 or mode in (3, 4):
            y -= S(24)
        list_top = None
        if mode == 5 and S(300) < ph - rh * rows:
            y -= rh * rows
            list_top = y
        meter_bottom_c = y - S(6)
        if not current and stereo:
            y -= S(8) + ssk + m
            if mode == 5:
                y += (ssk - 2 * S(18)) // 2 + S(18)
            if mode in (3, 4):
                y -= 2 * S(2) + S(18)
            else:
                if mode != 5:
                    y -= S(2) + S(18)
                y -= S(18)
        return y, meter_bottom_c, list_top

    y_first, _, _ = stack(False)
    y1 = y0 if mode == 2 else y_first - m
    if mode == 5:
        lh = S(27) + S(17)
    else:
        lh = S(16)
    if wide:
        n = S(6)
    else:
        r = y1 - mute - pan - S(90)
        n = min(widest + S(15), S(120), max(S(56), round(r / 3)))
    top = lh + n
    minimum = S(198) if mode == 2 else S(150) if wide else S(120)
    base = S(54) if wide else S(28)
    free = y1 - (lh + n + minimum + base)
    mh = max(8, base + round(0.33333334 * free))
    if mode == 5:
        pan_top = top - S(9)
    else:
        pan_top = top + mh + S(12) + mute + S(6)
    fader_top = pan_top + pan + px
    fh = max(16, y1 - fader_top - S(3))

    centre = sw // 2
    knob_c = centre + (S(10) if mode == 5 else 0)
    fader_c = centre + w // 2 if mode == 2 else knob_c
    fader_l = fader_c - fader // 2

    # Track 1: a normal strip, no gap.
    ml = (sw - mw) // 2 + (w // 2 if 2 <= mode <= 4 else 0)
    meter = [ml, top, ml + mw, top + mh]
    label = [0, S(4) + lh, sw, top - S(6)]
    if wide:
        label = [1, label[1] + S(2), meter[0], meter[3]]
    if mode == 5:
        rec_top = fader_top + fh - w // 2
        del_top = rec_top - w
        left = max(px, fader_l - mw)
        meter = [left, fader_top, left + mw, max(fader_top + 8, del_top - px)]
        mh = meter[3] - meter[1]
        label = [S(3), lh - S(10) - S(16), sw - S(3), lh - S(10)]

    # Track 104: the current strip.
    _, mbc, list_top = stack(True)
    mlc = (sw - mwc) // 2 + (w // 2 if mode == 2 else 0)
    ctop = lh + S(5) if not wide else top
    cmeter = [mlc, ctop, mlc + mwc, max(ctop + 8, mbc)]
    clabel = [0, S(4) + lh, sw, top - S(6)]
    if wide:
        clabel = [1, clabel[1] + S(2), cmeter[0], cmeter[3]]
    if mode == 5:
        plug_top = y0 - w  # the plugins button stays where the record button was
        bottom = (list_top if list_top is not None else plug_top) - S(6)
        cmeter = [sw - mwc - 2 * px, lh + S(6), sw - 2 * px, max(lh + S(6) + 8, bottom)]
        clabel = [S(3), lh - S(10) - S(16), sw - S(3), lh - S(10)]
    mhc = cmeter[3] - cmeter[1]

    inputs = [mode, s, ph, int(wave), int(used_on_3), px, rs, scroller, line_h, mute, widest]
    outs = [sw, gap, mw, mwc, pan, ssk, fader, srt, srh, rows, rh, lh, mh, mhc, fh]
    return inputs + outs + label + meter + clabel + cmeter

print("mode,scale,panel,wave,ten_slots,px,rowspacing,scroller,slotline,mute,widest,"
      "StripWidth,SeparatorGap,MeterWidth,MeterWidthC,PanKnob,StereoKnob,Fader,SendRowTop,SendRowHeight,"
      "SlotRowCount,SlotRowHeight,LabelHeight,MeterHeight,MeterHeightC,FaderHeight,"
      "LabelL,LabelT,LabelR,LabelB,MeterL,MeterT,MeterR,MeterB,"
      "CLabelL,CLabelT,CLabelR,CLabelB,CMeterL,CMeterT,CMeterR,CMeterB")
for mode in range(6):
    for s in (1.0, 1.5, 2.0):
        for ph in (120, 480, 760, 1010):
            for wave, ten in ((False, False), (True, True)):
                print(",".join(str(v) for v in layout(mode, s, ph, wave, ten)))
