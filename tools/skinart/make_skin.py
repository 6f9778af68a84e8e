#!/usr/bin/env python3
"""Writes the sources of the shipped skins: one SVG per picture and the
layout file "config.xml", both from one geometry table per skin, so that the
rectangles in config.xml and the drawings always agree.

    python3 tools/skinart/make_skin.py            # rewrites skins/<name>/

The SVGs are rendered at build time by skins/render.sh (librsvg, ImageMagick).
A file "x.png.svg" becomes "x.png"; "x.bmp.svg" becomes a 24-bit BMP (panel
pictures, which OleLoadPicture must read); "x.gif.N.svg" are the frames of the
animated GIF "x.gif".
"""
import os
import shutil

FONT = "WenQuanYi Micro Hei, Microsoft YaHei, SimHei, sans-serif"
M = 6  # shadow margin around every frame body

SKINS = {
    "default": dict(
        name="清新蓝", main="#2B7BD6", dark="#1A5DAE", light="#5EA6EE", pale="#EAF3FC", content="#F5F9FD",
        accent="#FF8A2A", text="#33475B", radius=6, bar_w=360, bar_h=60, own_h=72, ch_w=360, ch_h=384, ex_h=320, thumb=(72, 48),
        ling_w=640, ling_h=480, key=(255, 0, 255)),
    "peach": dict(
        name="蜜桃粉", main="#E2577E", dark="#B93A62", light="#F58FAA", pale="#FDEEF3", content="#FFF8FA",
        accent="#7AC143", text="#5A3442", radius=11, bar_w=400, bar_h=66, own_h=82, ch_w=400, ch_h=434, ex_h=370, thumb=(80, 52),
        ling_w=700, ling_h=520, key=(0, 255, 0)),
}


# ---------------------------------------------------------------- SVG helpers
def svg(w, h, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f'<defs>{defs}</defs>\n{body}\n</svg>\n')


def grad(gid, top, bottom, x2=0, y2=1):
    return (f'<linearGradient id="{gid}" x1="0" y1="0" x2="{x2}" y2="{y2}">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient>')


SHADOW = ('<filter id="shadow" x="-20%" y="-20%" width="140%" height="140%">'
          '<feGaussianBlur in="SourceAlpha" stdDeviation="2.6"/><feOffset dy="1.2"/>'
          '<feComponentTransfer><feFuncA type="linear" slope="0.42"/></feComponentTransfer>'
          '<feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>')


def text(x, y, s, size, fill, anchor="start", weight="normal", extra=""):
    return (f'<text x="{x}" y="{y}" font-family="{FONT}" font-size="{size}" fill="{fill}" '
            f'text-anchor="{anchor}" font-weight="{weight}" {extra}>{s}</text>')


def rrect(x, y, w, h, r, fill, stroke="none", sw=1, extra=""):
    return (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" ry="{r}" fill="{fill}" '
            f'stroke="{stroke}" stroke-width="{sw}" {extra}/>')


def body_box(s, w, h, title_h, gid="body"):
    """A window body with soft shadow: coloured title strip, light content."""
    r = s["radius"]
    defs = SHADOW + grad("title", s["light"], s["main"]) + grad(gid, s["content"], s["pale"])
    clip = f'<clipPath id="clip"><rect x="{M}" y="{M}" width="{w-2*M}" height="{h-2*M}" rx="{r}"/></clipPath>'
    parts = [
        f'<g filter="url(#shadow)">{rrect(M, M, w-2*M, h-2*M, r, f"url(#{gid})")}</g>',
        f'<g clip-path="url(#clip)"><rect x="{M}" y="{M}" width="{w-2*M}" height="{title_h}" fill="url(#title)"/>'
        f'<rect x="{M}" y="{M}" width="{w-2*M}" height="{title_h/2:.0f}" fill="#FFFFFF" opacity="0.16"/>'
        f'<rect x="{M}" y="{M+title_h}" width="{w-2*M}" height="1" fill="{s["dark"]}" opacity="0.5"/></g>',
        rrect(M + 0.5, M + 0.5, w - 2*M - 1, h - 2*M - 1, r, "none", s["dark"], 1, 'opacity="0.55"'),
    ]
    return defs + clip, "\n".join(parts)


def field(rect, s):
    """White sunken box drawn one pixel around a control's rectangle."""
    l, t, r, b = rect
    return (rrect(l - 2.5, t - 2.5, r - l + 5, b - t + 5, 3, "#FFFFFF", s["light"], 1) +
            f'<rect x="{l-1.5}" y="{t-1.5}" width="{r-l+3}" height="2" fill="#000" opacity="0.05"/>')


def close_glyph(cx, cy, size, colour, width=1.8):
    d = size / 2
    return (f'<path d="M{cx-d},{cy-d} L{cx+d},{cy+d} M{cx+d},{cy-d} L{cx-d},{cy+d}" stroke="{colour}" '
            f'stroke-width="{width}" stroke-linecap="round"/>')


# Button looks: (fill top, fill bottom, border, label colour) per state.
def button_states(s, primary):
    if primary:
        return {"hover": (s["light"], s["main"], s["dark"], "#FFFFFF"),
                "normal": (s["main"], s["dark"], s["dark"], "#FFFFFF"),
                "unable": ("#E4E7EB", "#CDD2D8", "#B5BCC4", "#8A939C"),
                "press": (s["dark"], s["main"], s["dark"], "#F0F0F0")}
    return {"hover": ("#FFFFFF", s["pale"], s["main"], s["dark"]),
            "normal": ("#FFFFFF", "#EEF1F4", "#B9C3CD", s["text"]),
            "unable": ("#F4F5F6", "#E9EBED", "#D3D7DB", "#AAB1B8"),
            "press": (s["pale"], "#FFFFFF", s["dark"], s["dark"])}


STATES = ["hover", "normal", "unable", "press"]


def button_sheet(s, buttons, backdrop):
    """Panel button picture: one row per button, one column per state, on
    the colour of the frame behind the button (the sheet is opaque)."""
    width = max(w for _, w, _, _ in buttons) * 4
    height = sum(h for _, _, h, _ in buttons)
    defs, body, rects, y = "", [f'<rect width="{width}" height="{height}" fill="{backdrop}"/>'], {}, 0
    for label, w, h, primary in buttons:
        looks = button_states(s, primary)
        rects[label] = {}
        for i, state in enumerate(STATES):
            top, bottom, border, ink = looks[state]
            gid = f"g{len(defs)}"
            defs += grad(gid, top, bottom)
            x = i * w
            off = 1 if state == "press" else 0
            body.append(rrect(x + 1.5, y + 1.5, w - 3, h - 3, min(5, s["radius"]), f"url(#{gid})", border))
            body.append(f'<rect x="{x+3}" y="{y+3}" width="{w-6}" height="{(h-6)/2:.1f}" rx="2" fill="#FFF" '
                        f'opacity="{0.22 if primary else 0.5}"/>')
            body.append(text(x + w / 2, y + h / 2 + 4.5 + off, label, 13, ink, "middle",
                             "bold" if primary else "normal"))
            rects[label][state] = (x, y, x + w, y + h)
        y += h
    return svg(width, height, "\n".join(body), defs), rects


def rect_xml(tag, r, indent):
    l, t, rr, b = r
    return f'{indent}<{tag} left="{l}" top="{t}" width="{rr-l}" height="{b-t}"/>'


def button_xml(tag, states, dst, indent):
    lines = [f"{indent}<{tag}>"]
    for st in STATES:
        lines.append(rect_xml(st, states[st], indent + "  "))
    lines.append(rect_xml("dst", dst, indent + "  "))
    lines.append(f"{indent}</{tag}>")
    return "\n".join(lines)


def srcdst_xml(tag, src, dst, indent):
    return "\n".join([f"{indent}<{tag}>", rect_xml("src", src, indent + "  "), rect_xml("dst", dst, indent + "  "),
                      f"{indent}</{tag}>"])


def move(r, dx, dy):
    return (r[0] + dx, r[1] + dy, r[2] + dx, r[3] + dy)


# ---------------------------------------------------------------- icons drawn in the bar
def icon(kind, cx, cy, colour, size=1.0):
    k = size
    if kind == "yu":  # speech bubble with a picture
        return (f'<path d="M{cx-9*k},{cy-7*k} h{18*k} a2,2 0 0 1 2,2 v{10*k} a2,2 0 0 1 -2,2 h{-11*k} '
                f'l{-5*k},{4*k} v{-4*k} h{-2*k} a2,2 0 0 1 -2,-2 v{-10*k} a2,2 0 0 1 2,-2 z" fill="none" '
                f'stroke="{colour}" stroke-width="1.8" stroke-linejoin="round"/>'
                f'<path d="M{cx-6*k},{cy+2*k} l{4*k},{-5*k} l{3*k},{3*k} l{2*k},{-2*k} l{4*k},{4*k} z" '
                f'fill="{colour}"/>')
    if kind == "li":  # gift box
        return (f'<rect x="{cx-9*k}" y="{cy-3*k}" width="{18*k}" height="{12*k}" rx="1.5" fill="none" '
                f'stroke="{colour}" stroke-width="1.8"/>'
                f'<rect x="{cx-10.5*k}" y="{cy-6.5*k}" width="{21*k}" height="{4*k}" rx="1" fill="{colour}"/>'
                f'<path d="M{cx},{cy-6*k} v{15*k}" stroke="{colour}" stroke-width="1.8"/>'
                f'<path d="M{cx},{cy-6.5*k} c{-3*k},{-6*k} {-9*k},{-4*k} {-5*k},0 M{cx},{cy-6.5*k} '
                f'c{3*k},{-6*k} {9*k},{-4*k} {5*k},0" fill="none" stroke="{colour}" stroke-width="1.6"/>')
    if kind == "ling":  # musical note
        return (f'<path d="M{cx-2*k},{cy+6*k} V{cy-8*k} L{cx+8*k},{cy-10*k} V{cy+4*k}" fill="none" '
                f'stroke="{colour}" stroke-width="1.8" stroke-linejoin="round"/>'
                f'<ellipse cx="{cx-5*k}" cy="{cy+6*k}" rx="{3.4*k}" ry="{2.6*k}" fill="{colour}"/>'
                f'<ellipse cx="{cx+5*k}" cy="{cy+4*k}" rx="{3.4*k}" ry="{2.6*k}" fill="{colour}"/>')
    if kind == "recommand":  # share: three linked dots
        return (f'<path d="M{cx-5},{cy} L{cx+5},{cy-5} M{cx-5},{cy} L{cx+5},{cy+5}" stroke="{colour}" '
                f'stroke-width="1.6"/><circle cx="{cx-5}" cy="{cy}" r="2.6" fill="{colour}"/>'
                f'<circle cx="{cx+5}" cy="{cy-5}" r="2.6" fill="{colour}"/>'
                f'<circle cx="{cx+5}" cy="{cy+5}" r="2.6" fill="{colour}"/>')
    if kind == "exskin":  # T-shirt
        return (f'<path d="M{cx-3},{cy-7} l-6,3 l2,4 l2,-1 v8 h10 v-8 l2,1 l2,-4 l-6,-3 '
                f'q-3,3 -6,0 z" fill="none" stroke="{colour}" stroke-width="1.6" stroke-linejoin="round"/>')
    if kind == "menu":
        return "".join(f'<rect x="{cx-7}" y="{cy-5+i*4.5}" width="14" height="2" rx="1" fill="{colour}"/>'
                       for i in range(3))
    if kind == "tray":
        return f'<rect x="{cx-6}" y="{cy+2}" width="12" height="2.2" rx="1" fill="{colour}"/>'
    raise ValueError(kind)


CHANNELS = [("yu", "图聊"), ("li", "图礼"), ("ling", "铃歌")]
FUNCS = [("recommand", "推荐"), ("exskin", "换肤"), ("menu", "菜单"), ("tray", "最小化")]


FACE_EXTRA = 56  # the owner-drawn bar carries the user picture left of the normal bar


def bar_layout(s, own):
    """Rectangles of a bar variant in window pixels. The owner-drawn bar is the
    normal bar moved right by FACE_EXTRA (its offx) with the user picture in
    front, so that the docked windows line up with its button part."""
    w, h = s["bar_w"], s["bar_h"]
    inner = h - 2 * M
    head = (M + 8, M, M + 64, h - M)
    bw, bh = (60 if s["bar_w"] >= 400 else 50), inner - 12
    chans, cx = {}, head[2] + 4
    for name, _ in CHANNELS:
        chans[name] = (cx, M + 6, cx + bw, M + 6 + bh)
        cx += bw + 4
    funcs, fx = {}, w - M - 8 - 4 * 24 - 3 * 2
    for name, _ in FUNCS:
        funcs[name] = (fx, h // 2 - 12, fx + 24, h // 2 + 12)
        fx += 26
    L = dict(w=w, h=h, face=None, head=head, chans=chans, funcs=funcs, dx=0, dy=0)
    if own:
        dx, dy = FACE_EXTRA, (s["own_h"] - h) // 2
        oh = s["own_h"]
        L = dict(w=w + dx, h=oh, face=(M + 8, (oh - 44) // 2, M + 52, (oh - 44) // 2 + 44),
                 head=move(head, dx, dy), chans={k: move(v, dx, dy) for k, v in chans.items()},
                 funcs={k: move(v, dx, dy) for k, v in funcs.items()}, dx=dx, dy=dy)
    return L


def bar_bg(s, own):
    L = bar_layout(s, own)
    w, h = L["w"], L["h"]
    defs = SHADOW + grad("bar", s["light"], s["main"]) + grad("barlow", s["main"], s["dark"])
    parts = [f'<g filter="url(#shadow)">{rrect(M, M, w-2*M, h-2*M, s["radius"], "url(#bar)")}</g>',
             f'<clipPath id="c"><rect x="{M}" y="{M}" width="{w-2*M}" height="{h-2*M}" rx="{s["radius"]}"/>'
             f'</clipPath>',
             f'<g clip-path="url(#c)"><rect x="{M}" y="{h/2:.0f}" width="{w-2*M}" height="{h/2:.0f}" '
             f'fill="url(#barlow)" opacity="0.55"/>'
             f'<rect x="{M}" y="{M}" width="{w-2*M}" height="{(h-2*M)*0.45:.0f}" fill="#FFF" opacity="0.18"/></g>',
             rrect(M + .5, M + .5, w - 2*M - 1, h - 2*M - 1, s["radius"], "none", s["dark"], 1)]
    if own:
        # The user picture is drawn under the bar: the bar leaves a hole for it, framed.
        l, t, r, b = L["face"]
        defs += (f'<mask id="hole"><rect width="{w}" height="{h}" fill="#FFF"/>'
                 f'<rect x="{l}" y="{t}" width="{r - l}" height="{b - t}" fill="#000"/></mask>')
        frame = rrect(l - 3, t - 3, r - l + 6, b - t + 6, 4, "#FFFFFF", s["dark"], 1, 'opacity="0.95"')
        parts = ['<g mask="url(#hole)">' + "".join(parts) + frame + '</g>']
    hl, ht, hr, hb = L["head"]
    parts.append(text((hl + hr) / 2, (ht + hb) / 2 + 2, "Zunpa", 16, "#FFFFFF", "middle", "bold",
                      'font-style="italic" letter-spacing="0.5"'))
    parts.append(text((hl + hr) / 2, (ht + hb) / 2 + 15, "图聊·图礼", 9, "#FFFFFF", "middle", "normal",
                      'opacity="0.85"'))
    for name, label in CHANNELS:
        l, t, r, b = L["chans"][name]
        cx = (l + r) / 2
        parts.append(icon(name, cx, t + (b - t) * 0.36, "#FFFFFF"))
        parts.append(text(cx, b - 4, label, 11, "#FFFFFF", "middle"))
    parts.append(f'<rect x="{L["chans"]["ling"][2]+6}" y="{M+10}" width="1" height="{h-2*M-20}" fill="#FFF" '
                 f'opacity="0.35"/>')
    for name, _ in FUNCS:
        l, t, r, b = L["funcs"][name]
        parts.append(icon(name, (l + r) / 2, (t + b) / 2, "#FFFFFF"))
    return svg(w, h, "\n".join(parts), defs)


def chncover(s):
    """Pressed look of the three channel buttons, side by side."""
    L = bar_layout(s, False)
    l, t, r, b = L["chans"]["yu"]
    bw, bh = r - l, b - t
    defs = grad("cv", "#FFFFFF", s["pale"])
    parts, rects = [], {}
    for i, (name, label) in enumerate(CHANNELS):
        x = i * bw
        parts.append(rrect(x + 1, 1, bw - 2, bh - 2, 4, "url(#cv)", s["dark"], 1))
        parts.append(icon(name, x + bw / 2, bh * 0.36, s["main"]))
        parts.append(text(x + bw / 2, bh - 4, label, 11, s["dark"], "middle", "bold"))
        rects[name] = (x, 0, x + bw, bh)
    return svg(3 * bw, bh, "\n".join(parts), defs), rects


def funccover(s):
    parts, rects = [], {}
    for i, (name, _) in enumerate(FUNCS):
        x = i * 24
        parts.append(rrect(x + 0.5, 0.5, 23, 23, 4, "#FFFFFF", "#FFFFFF", 1, 'fill-opacity="0.28" '
                           'stroke-opacity="0.6"'))
        parts.append(icon(name, x + 12, 12, "#FFFFFF"))
        rects[name] = (x, 0, x + 24, 24)
    return svg(96, 24, "\n".join(parts)), rects


def exface(s):
    defs = grad("ef", "#000000", "#000000")
    body = (rrect(0, 0, 44, 16, 0, "#000000", extra='opacity="0.55"') +
            text(22, 12, "换头像", 10, "#FFFFFF", "middle"))
    return svg(44, 16, body, defs)


# ---------------------------------------------------------------- channel window
def channel_layout(s):
    w, h = s["ch_w"], s["ch_h"]
    title_h = 36
    pad = 10 + M
    close = (w - M - 8 - 28, M + 7, w - M - 8, M + 7 + 22)
    send_w = 76
    inp_t = h - M - 14 - 28
    txtbox = (pad + 2, inp_t + 2, w - pad - send_w - 10, inp_t + 26)
    bnsend = (w - pad - send_w, inp_t - 1, w - pad, inp_t + 29)
    row_t = inp_t - 14 - 26
    # the strip of candidate pictures between the picture and the button row
    strip_h = s["thumb"][1] + 12
    candidates = (pad, row_t - 8 - strip_h, w - pad, row_t - 8)
    web = (pad, M + title_h + 8, w - pad, candidates[1] - 6)
    bncopy = (pad, row_t, pad + 72, row_t + 26)
    bnextxt = (bncopy[2] + 8, row_t, bncopy[2] + 8 + 84, row_t + 26)
    bnsave = (bnextxt[2] + 8, row_t, bnextxt[2] + 8 + 72, row_t + 26)
    return dict(w=w, h=h, title_h=title_h, close=close, txtbox=txtbox, bnsend=bnsend, web=web, bncopy=bncopy,
                bnextxt=bnextxt, bnsave=bnsave, candidates=candidates)


def channel_bg(s, kind):
    C = channel_layout(s)
    defs, body = body_box(s, C["w"], C["h"], C["title_h"])
    l, t, r, b = C["web"]
    parts = [body,
             rrect(l - 1.5, t - 1.5, r - l + 3, b - t + 3, 3, "#FFFFFF", "#C9D3DD", 1),
             rrect(C["candidates"][0] - 1.5, C["candidates"][1] - 1.5, C["candidates"][2] - C["candidates"][0] + 3,
                   C["candidates"][3] - C["candidates"][1] + 3, 3, s["pale"], s["light"], 1, 'stroke-opacity="0.5"'),
             field(C["txtbox"], s)]
    return svg(C["w"], C["h"], "\n".join(parts), defs)


def channel_title(s, kind):
    label = "图聊 · 一句话变图片" if kind == "yu" else "图礼 · 送TA一份图片礼物"
    w = 230
    body = (icon(kind, 14, 13, "#FFFFFF", 0.85) +
            text(30, 18, label, 14, "#FFFFFF", "start", "bold", 'style="paint-order:stroke" stroke="#000" '
                 'stroke-opacity="0.12" stroke-width="2"'))
    return svg(w, 26, body)


def close_sheet(s, w=28, h=22):
    """buttonmini: hover, normal, unable, press side by side."""
    looks = {"hover": ("#E8483B", "#FFFFFF"), "normal": (None, "#FFFFFF"), "unable": (None, "#B9C4CF"),
             "press": ("#B5281D", "#FFFFFF")}
    parts, rects = [], {}
    for i, st in enumerate(STATES):
        fill, ink = looks[st]
        x = i * w
        if fill:
            parts.append(rrect(x + 1, 1, w - 2, h - 2, 4, fill))
        parts.append(close_glyph(x + w / 2, h / 2, 8, ink))
        rects[st] = (x, 0, x + w, h)
    return svg(4 * w, h, "\n".join(parts)), rects


def loading_frames(s):
    frames = []
    for f in range(8):
        dots = []
        for i in range(8):
            a = i * 45
            op = 0.18 + 0.82 * (((i - f) % 8) / 7)
            dots.append(f'<circle cx="32" cy="10" r="4.2" fill="{s["main"]}" opacity="{op:.2f}" '
                        f'transform="rotate({a} 32 32)"/>')
        body = '<rect width="64" height="64" fill="#FFFFFF"/>' + "".join(dots)
        frames.append(svg(64, 64, body))
    return frames


# ---------------------------------------------------------------- ring-song window
def ling_parts(s):
    """Nine-part border source (bg), and the title and button pictures."""
    r = s["radius"]
    top, side, bottom = 40, 14, 14
    size = 120
    defs = SHADOW + grad("title", s["light"], s["main"])
    clip = f'<clipPath id="c"><rect x="{M}" y="{M}" width="{size-2*M}" height="{size-2*M}" rx="{r}"/></clipPath>'
    body = (f'<g filter="url(#shadow)">{rrect(M, M, size-2*M, size-2*M, r, s["content"])}</g>'
            f'<g clip-path="url(#c)"><rect x="{M}" y="{M}" width="{size-2*M}" height="{top-M}" fill="url(#title)"/>'
            f'<rect x="{M}" y="{M}" width="{size-2*M}" height="{(top-M)/2:.0f}" fill="#FFF" opacity="0.16"/></g>'
            + rrect(M + .5, M + .5, size - 2*M - 1, size - 2*M - 1, r, "none", s["dark"], 1, 'opacity="0.55"'))
    bg = svg(size, size, body, defs + clip)
    xs = [0, 40, size - 40, size]
    ys = [0, top, size - bottom, size]
    xl = [0, side, size - side, size]
    src = {"topleft": (0, 0, 40, top), "top": (40, 0, size - 40, top), "topright": (size - 40, 0, size, top),
           "left": (0, top, side, size - bottom), "center": (side, top, size - side, size - bottom),
           "right": (size - side, top, size, size - bottom), "bottomleft": (0, size - bottom, 40, size),
           "bottom": (40, size - bottom, size - 40, size), "bottomright": (size - 40, size - bottom, size, size)}
    del xs, ys, xl
    return bg, src, (top, side, bottom)


def ling_buttons(s, w=26, h=22):
    glyphs = {
        "close": lambda x, c: close_glyph(x + w / 2, h / 2, 8, c),
        "fullsreen": lambda x, c: f'<rect x="{x+w/2-5}" y="{h/2-4.5}" width="10" height="9" fill="none" '
                                  f'stroke="{c}" stroke-width="1.6"/>',
        "reduce": lambda x, c: (f'<rect x="{x+w/2-6}" y="{h/2-2}" width="8" height="7" fill="none" stroke="{c}" '
                                f'stroke-width="1.5"/><path d="M{x+w/2-3},{h/2-2} v-3 h8 v7 h-3" fill="none" '
                                f'stroke="{c}" stroke-width="1.5"/>'),
        "mini": lambda x, c: f'<rect x="{x+w/2-5}" y="{h/2+2}" width="10" height="2" fill="{c}"/>',
    }
    parts, rects = [], {}
    for row, name in enumerate(["close", "fullsreen", "reduce", "mini"]):
        rects[name] = {}
        for i, st in enumerate(STATES):
            x, y = i * w, row * h
            hover = "#E8483B" if name == "close" else "#FFFFFF"
            if st == "hover":
                parts.append(rrect(x + 1, y + 1, w - 2, h - 2, 4, hover, extra='' if name == "close" else
                                   'fill-opacity="0.3"'))
            if st == "press":
                parts.append(rrect(x + 1, y + 1, w - 2, h - 2, 4, "#000000", extra='fill-opacity="0.22"'))
            ink = "#B9C4CF" if st == "unable" else "#FFFFFF"
            parts.append(f'<g transform="translate(0,{y})">{glyphs[name](x, ink)}</g>')
            rects[name][st] = (x, y, x + w, y + h)
    return svg(4 * w, 4 * h, "\n".join(parts)), rects


# ---------------------------------------------------------------- small dialogs
def dialog_bg(s, w, h, title, lines, links=(), check=None):
    defs, body = body_box(s, w, h, 28)
    parts = [body, text(M + 12, M + 19, title, 13, "#FFFFFF", "start", "bold")]
    for x, y, line, size, colour in lines:
        parts.append(text(x, y, line, size, colour))
    for (l, t, r, b), label in links:
        parts.append(text(l, b - 3, label, 12, s["main"], "start", "normal", 'text-decoration="underline"'))
    if check:
        (l, t, r, b), label = check
        parts.append(text(r + 6, b - 3, label, 12, s["text"]))
    return svg(w, h, "\n".join(parts), defs)


def close_hover(w=26, h=20):
    return svg(w, h, rrect(1, 1, w - 2, h - 2, 4, "#E8483B") + close_glyph(w / 2, h / 2, 8, "#FFFFFF"))


def close_plain(x, y, w, h, colour="#FFFFFF"):
    return close_glyph(x + w / 2, y + h / 2, 8, colour)


# ---------------------------------------------------------------- skin selection dialog
def exskin_layout(s):
    w, h = s["ch_w"], s["ex_h"]
    pad = M + 10
    close = (w - M - 8 - 28, M + 7, w - M - 8, M + 7 + 22)
    head = (pad, M + 44, w - pad, M + 44 + 30)
    tabnormal = (head[0], head[1], head[0] + (head[2] - head[0]) // 2, head[3])
    client = (pad, head[3] + 22, w - pad - 4, h - M - 58)
    ok = (w - pad - 96, h - M - 44, w - pad, h - M - 14)
    return dict(w=w, h=h, pad=pad, close=close, head=head, tabnormal=tabnormal, client=client, ok=ok,
                start=client[0] + 36, end=client[2] - 22)


def exskin_bg(s):
    E = exskin_layout(s)
    defs, body = body_box(s, E["w"], E["h"], 36)
    l, t, r, b = E["client"]
    parts = [body, close_plain(*E["close"][:2], 28, 22),
             rrect(l - 1.5, t - 13.5, r - l + 3, b - t + 27, 3, "#FFFFFF", "#C9D3DD", 1)]
    return svg(E["w"], E["h"], "\n".join(parts), defs)


def exskin_head(s):
    E = exskin_layout(s)
    l, t, r, b = E["head"]
    w, h = r - l, b - t
    half = w // 2
    defs = grad("on", "#FFFFFF", s["content"]) + grad("off", s["pale"], "#DCE5EE")
    rows = []
    for row, active in enumerate([0, 1]):
        y = row * h
        for i, label in enumerate(["经典条", "头像条"]):
            x = i * half
            on = i == active
            rows.append(rrect(x + 1, y + (1 if on else 4), half - 2, h - (1 if on else 4) + 3, 5,
                              "url(#on)" if on else "url(#off)", s["main"] if on else "#C3CDD7", 1))
            rows.append(text(x + half / 2, y + h / 2 + 6, label, 13, s["dark"] if on else "#7A8894", "middle",
                             "bold" if on else "normal"))
        rows.append(f'<rect x="0" y="{y+h-1}" width="{w}" height="1" fill="{s["main"]}"/>')
    return svg(w, 2 * h, "\n".join(rows), defs), (0, 0, w, h), (0, h, w, 2 * h)


def radio_sheet(s):
    body = (f'<circle cx="8" cy="8" r="6.5" fill="#FFFFFF" stroke="{s["main"]}" stroke-width="1.4"/>'
            f'<circle cx="8" cy="8" r="3.6" fill="{s["main"]}"/>'
            f'<circle cx="24" cy="8" r="6.5" fill="#FFFFFF" stroke="#A9B5C1" stroke-width="1.4"/>')
    return svg(32, 16, body), (0, 0, 16, 16), (16, 0, 32, 16)


def mask_pic(s):
    return svg(16, 16, rrect(0.5, 0.5, 15, 15, 3, s["main"], s["main"], 1, 'fill-opacity="0.16"'))


def scroll_sheet(s):
    parts = []
    for col, colour in enumerate(["#AAB6C2", s["main"]]):
        x = col * 12
        parts.append(f'<path d="M{x+2.5},8.5 L{x+6},4 L{x+9.5},8.5 z" fill="{colour}"/>')
        parts.append(f'<path d="M{x+2.5},15.5 L{x+6},20 L{x+9.5},15.5 z" fill="{colour}"/>')
        parts.append(rrect(x + 2, 26, 8, 36, 4, colour))
    parts.append(rrect(27, 0, 6, 64, 3, "#E9EEF3"))
    parts.append('<g fill="#FFFFFF" opacity="0.9"><rect x="36" y="1" width="6" height="1"/>'
                 '<rect x="36" y="3" width="6" height="1"/><rect x="36" y="5" width="6" height="1"/></g>')
    return svg(44, 64, "\n".join(parts)), {
        "uparrow": {"normal": (0, 0, 12, 12), "hover": (12, 0, 24, 12)},
        "downarrow": {"normal": (0, 12, 12, 24), "hover": (12, 12, 24, 24)},
        "slide": {"normal": (0, 24, 12, 64), "hover": (12, 24, 24, 64)},
        "rail": (24, 0, 36, 64), "pattern": (36, 0, 42, 7)}


# ---------------------------------------------------------------- the skin
def write_skin(key, s, root):
    out = os.path.join(root, key)
    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(os.path.join(out, "src"))
    files = {}

    def put(name, content):
        files[name] = content

    x = "    "
    cfg = ['<?xml version="1.0" encoding="gb2312"?>',
           f'<!-- Zunpa skin "{key}": every rectangle is in pixels; pictures are relative to this folder. -->',
           "<config>",
           f'  <transkey r="{s["key"][0]}" g="{s["key"][1]}" b="{s["key"][2]}"/>']
    # menu colours
    def rgb(hexs):
        return int(hexs[1:3], 16), int(hexs[3:5], 16), int(hexs[5:7], 16)
    cfg.append("  <menu>")
    for tag, colour in [("border", s["dark"]), ("bg", "#FFFFFF"), ("hover", s["pale"]), ("txt", s["text"]),
                        ("txthover", s["dark"])]:
        r, g, b = rgb(colour)
        cfg.append(f'    <{tag} r="{r}" g="{g}" b="{b}"/>')
    cfg.append("  </menu>")

    # bar
    cover, chn_rects = chncover(s)
    fcover, fn_rects = funccover(s)
    put("bar/chncover.png", cover)
    put("bar/funccover.png", fcover)
    put("bar/exface.png", exface(s))
    cfg.append('  <bar chncover="bar\\chncover.png" funccover="bar\\funccover.png">')
    layouts = {}
    for variant, own in [("normal", False), ("owndraw", True)]:
        L = bar_layout(s, own)
        layouts[variant] = L
        put(f"bar/{variant}.png", bar_bg(s, own))
        face = L["face"] or (0, 0, 0, 0)
        exf = (face[0], face[3] - 16, face[2], face[3]) if own else (0, 0, 0, 0)
        cfg.append(f'    <{variant} bg="bar\\{variant}.png" exface="bar\\exface.png" width="{L["w"]}" '
                   f'height="{L["h"]}" offx="{L["dx"]}" offy="{M + L["dy"]}" offyrich="{2*M}">')
        cfg.append(rect_xml("face", face, x + "  "))
        cfg.append(rect_xml("exface", exf, x + "  "))
        cfg.append(f"    </{variant}>")
    # One set of button places for both variants, relative to (offx, offy).
    L = layouts["normal"]
    cfg.append(rect_xml("head", move(L["head"], 0, -M), x))
    for name, _ in CHANNELS:
        cfg.append(srcdst_xml(name, chn_rects[name], move(L["chans"][name], 0, -M), x))
    for name, _ in FUNCS:
        cfg.append(srcdst_xml(name, fn_rects[name], move(L["funcs"][name], 0, -M), x))
    cfg.append("  </bar>")

    # channel
    C = channel_layout(s)
    mini, mini_rects = close_sheet(s)
    put("channel/close.png", mini)
    content = s["content"]
    send_svg, send_rects = button_sheet(s, [("发送", 76, 30, True)], content)
    map_svg, map_rects = button_sheet(s, [("复制", 72, 26, False), ("保存", 72, 26, False),
                                          ("替换文字", 84, 26, False)], content)
    put("channel/buttonsend.bmp", send_svg)
    put("channel/buttonmap.bmp", map_svg)
    cfg.append(f'  <channel buttonmini="channel\\close.png" width="{C["w"]}" height="{C["h"]}" '
               f'buttonmap="channel\\buttonmap.bmp" buttonsend="channel\\buttonsend.bmp">')
    cfg.append(button_xml("close", mini_rects, C["close"], x))
    cfg.append(rect_xml("web", C["web"], x))
    cfg.append(rect_xml("txtbox", C["txtbox"], x))
    cfg.append(button_xml("bnsend", send_rects["发送"], C["bnsend"], x))
    cfg.append(button_xml("bncopy", map_rects["复制"], C["bncopy"], x))
    cfg.append(button_xml("bnsave", map_rects["保存"], C["bnsave"], x))
    cfg.append(button_xml("bnextxt", map_rects["替换文字"], C["bnextxt"], x))
    cl_, ct_, cr_, cb_ = C["candidates"]
    tw, th = s["thumb"]
    ar, ag, ab = (int(s["accent"][i:i + 2], 16) for i in (1, 3, 5))
    cfg.append(f'{x}<candidates left="{cl_}" top="{ct_}" width="{cr_ - cl_}" height="{cb_ - ct_}" '
               f'thumbwidth="{tw}" thumbheight="{th}" gap="12">')
    cfg.append(f'{x}  <mark r="{ar}" g="{ag}" b="{ab}"/>')
    cfg.append(f'{x}</candidates>')
    for i, frame in enumerate(loading_frames(s)):
        put(f"channel/loading.gif.{i}", frame)
    for kind in ["yu", "li"]:
        put(f"channel/{kind}_bg.png", channel_bg(s, kind))
        put(f"channel/{kind}_title.png", channel_title(s, kind))
        cfg.append(f'    <{kind} bg="channel\\{kind}_bg.png" title="channel\\{kind}_title.png" '
                   f'loading="channel\\loading.gif">')
        cfg.append(srcdst_xml("title", (0, 0, 230, 26), (M + 12, M + 5, M + 12 + 230, M + 5 + 26), x + "  "))
        cfg.append(f"    </{kind}>")
    # ring-song window
    bg, src, (top, side, bottom) = ling_parts(s)
    btn, btn_rects = ling_buttons(s)
    put("ling/bg.png", bg)
    put("ling/btn.png", btn)
    put("ling/title.png", svg(190, 26, icon("ling", 12, 13, "#FFFFFF", 0.85) +
                              text(28, 18, "铃歌 · 好听的手机铃声", 13, "#FFFFFF", "start", "bold")))
    W, H = s["ling_w"], s["ling_h"]
    dst = {"topleft": (0, 0, 40, top), "top": (40, 0, W - 40, top), "topright": (W - 40, 0, W, top),
           "left": (0, top, side, H - bottom), "center": (side, top, W - side, H - bottom),
           "right": (W - side, top, W, H - bottom), "bottomleft": (0, H - bottom, 40, H),
           "bottom": (40, H - bottom, W - 40, H), "bottomright": (W - 40, H - bottom, W, H)}
    cfg.append(f'    <ling bg="ling\\bg.png" btn="ling\\btn.png" title="ling\\title.png" width="{W}" height="{H}">')
    cfg.append(rect_xml("title", (M + 12, M + 6, M + 12 + 190, M + 6 + 26), x + "  "))
    for part in ["topleft", "topright", "bottomleft", "bottomright", "center", "left", "right", "top", "bottom"]:
        cfg.append(srcdst_xml(part, src[part], dst[part], x + "  "))
    bx = W - M - 8
    places = {"close": (bx - 26, M + 6, bx, M + 28), "fullsreen": (bx - 54, M + 6, bx - 28, M + 28),
              "reduce": (bx - 54, M + 6, bx - 28, M + 28), "mini": (bx - 82, M + 6, bx - 56, M + 28)}
    for name in ["close", "fullsreen", "reduce", "mini"]:
        cfg.append(button_xml(name, btn_rects[name], places[name], x + "  "))
    cfg.append("    </ling>")
    cfg.append("  </channel>")

    # copy settings dialog (placed over the channel panel's browser area)
    cw, chh = 270, 156
    cl, ct = (C["w"] - cw) // 2, C["web"][1] + 10
    ok_svg, ok_rects = button_sheet(s, [("确定", 66, 26, True)], s["pale"])
    put("dialog/ok.bmp", ok_svg)
    hkhelp = (M + 16, 92, M + 16 + 26, 108)
    hkdef = (M + 56, 92, M + 56 + 52, 108)
    check = (M + 14, chh - M - 32, M + 14 + 14, chh - M - 18)
    okdst = (cw - M - 14 - 66, chh - M - 38, cw - M - 14, chh - M - 12)
    grey = "#6B7B8B"
    put("dialog/copy_bg.png", dialog_bg(s, cw, chh, "复制成功", [
        (M + 16, 58, "图片已经复制，切换到QQ聊天窗口，", 12, s["text"]),
        (M + 16, 76, "按 Ctrl+V 粘贴就能发送给好友。", 12, s["text"]),
        (M + 116, 105, "热键直接发图更方便", 11, grey)],
        links=[(hkhelp, "帮助"), (hkdef, "设置热键")], check=(check, "不再提醒")))
    put("dialog/copy_bg1.png", dialog_bg(s, cw, chh, "复制成功", [
        (M + 16, 58, "礼物图片已经复制，切换到聊天窗口，", 12, s["text"]),
        (M + 16, 76, "按 Ctrl+V 粘贴，把这份心意送给TA。", 12, s["text"])],
        check=(check, "不再提醒")))
    cfg.append(f'  <copydialog bg="dialog\\copy_bg.png" bg1="dialog\\copy_bg1.png" btnqd="dialog\\ok.bmp" '
               f'left="{cl}" top="{ct}" width="{cw}" height="{chh}">')
    cfg.append(rect_xml("hkhelp", hkhelp, x))
    cfg.append(rect_xml("hkdef", hkdef, x))
    cfg.append(rect_xml("check", check, x))
    cfg.append(button_xml("btnqd", ok_rects["确定"], okdst, x))
    cfg.append("  </copydialog>")

    # skin selection dialog
    E = exskin_layout(s)
    head_svg, head_normal, head_owner = exskin_head(s)
    radio_svg, checked, unchecked = radio_sheet(s)
    scroll_svg, sc = scroll_sheet(s)
    skin_ok_svg, skin_ok = button_sheet(s, [("确定换肤", 96, 30, True)], s["pale"])
    put("exskin/bg.png", exskin_bg(s))
    put("exskin/title.png", svg(120, 26, icon("exskin", 10, 13, "#FFFFFF") +
                                text(24, 18, "更换皮肤", 14, "#FFFFFF", "start", "bold")))
    put("exskin/label.png", svg(200, 18, text(0, 13, "选中皮肤，点击“确定换肤”", 12, "#6B7B8B")))
    put("exskin/close.png", mini)
    put("exskin/head.png", head_svg)
    put("exskin/radio.png", radio_svg)
    put("exskin/mask.png", mask_pic(s))
    put("exskin/scroll.png", scroll_svg)
    put("exskin/ok.bmp", skin_ok_svg)
    cfg.append(f'  <exskindialog bg="exskin\\bg.png" title="exskin\\title.png" label="exskin\\label.png" '
               f'buttonmini="exskin\\close.png" head="exskin\\head.png" radio="exskin\\radio.png" '
               f'mask="exskin\\mask.png" scroll="exskin\\scroll.png" width="{E["w"]}" height="{E["h"]}" '
               f'start="{E["start"]}" end="{E["end"]}" btnqd="exskin\\ok.bmp">')
    cfg.append(button_xml("close", mini_rects, E["close"], x))
    hl, ht, hr, hb = E["head"]
    cfg.append(button_xml("head", {"hover": head_owner, "normal": head_normal, "unable": head_normal,
                                   "press": head_owner}, E["head"], x))
    cfg.append(srcdst_xml("title", (0, 0, 120, 26), (M + 12, M + 5, M + 132, M + 31), x))
    ly = E["ok"][1] + 8
    cfg.append(srcdst_xml("label", (0, 0, 200, 18), (E["pad"], ly, E["pad"] + 200, ly + 18), x))
    cfg.append(rect_xml("tabnormal", E["tabnormal"], x))
    cfg.append(rect_xml("client", E["client"], x))
    cfg.append("    <radio>")
    cfg.append(rect_xml("checked", checked, x + "  "))
    cfg.append(rect_xml("normal", unchecked, x + "  "))
    cfg.append("    </radio>")
    cfg.append("    <scroll>")
    for name in ["uparrow", "downarrow", "slide"]:
        pieces = dict(sc[name])
        cfg.append(button_xml(name, {"hover": pieces["hover"], "normal": pieces["normal"],
                                     "unable": pieces["normal"], "press": pieces["hover"]}, (0, 0, 0, 0), x + "  "))
    cfg.append(rect_xml("rail", sc["rail"], x + "  "))
    cfg.append(rect_xml("pattern", sc["pattern"], x + "  "))
    cfg.append("    </scroll>")
    cfg.append(button_xml("bnqd", skin_ok["确定换肤"], E["ok"], x))
    cfg.append("  </exskindialog>")

    # replace-text dialog (placed over the lower part of the channel panel)
    tw, th = C["w"] - 40, 100
    tl, tt = 20, C["h"] - th - 70
    tclose = (tw - M - 8 - 26, M + 4, tw - M - 8, M + 24)
    ttxt = (M + 14, 52, tw - M - 14 - 66 - 12, 76)
    tok = (tw - M - 14 - 66, 50, tw - M - 14, 76)
    ext_defs, ext_body = body_box(s, tw, th, 28)
    put("dialog/extxt_bg.png", svg(tw, th, "\n".join([
        ext_body, text(M + 12, M + 19, "替换文字", 13, "#FFFFFF", "start", "bold"),
        close_plain(tclose[0], tclose[1], 26, 20), field(ttxt, s),
        text(M + 14, th - M - 6, "保留这张图片，只换上面的文字", 10, "#8A97A4")]), ext_defs))
    put("dialog/extxt_close.png", close_hover())
    cfg.append(f'  <extxtdialog bg="dialog\\extxt_bg.png" close="dialog\\extxt_close.png" btnqd="dialog\\ok.bmp" '
               f'left="{tl}" top="{tt}" width="{tw}" height="{th}">')
    cfg.append(rect_xml("close", tclose, x))
    cfg.append(rect_xml("txtbox", ttxt, x))
    cfg.append(button_xml("bnqd", ok_rects["确定"], tok, x))
    cfg.append("  </extxtdialog>")
    cfg.append("</config>")

    for name, content in files.items():
        path = os.path.join(out, "src", name.replace("/", os.sep) + ".svg")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(content)
    with open(os.path.join(out, "config.xml"), "w", encoding="utf-8", newline="\r\n") as f:
        f.write("\n".join(cfg) + "\n")


# ---------------------------------------------------------------- image folder and program art
def picture_card(w, h, s, art, title, line):
    """A friendly card shown on the result page: art on the left, two lines."""
    defs = grad("card", "#FFFFFF", s["pale"]) + grad("disc", s["light"], s["main"])
    body = (rrect(1, 1, w - 2, h - 2, 12, "url(#card)", s["light"], 1.5) +
            f'<circle cx="70" cy="{h/2}" r="46" fill="url(#disc)"/>' + art +
            text(130, h / 2 - 6, title, 19, s["dark"], "start", "bold") +
            text(130, h / 2 + 20, line, 12, "#6B7B8B"))
    return svg(w, h, body, defs)


def write_images(root):
    s = SKINS["default"]
    out = os.path.join(root, "image", "src")
    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(out)
    w, h = 340, 160
    pics = {
        "hello-liao.png": picture_card(w, h, s, icon("yu", 70, h / 2, "#FFFFFF", 2.2), "你说一句，我配一图",
                                       "输入一句话，按回车就变成图片"),
        "hello-li.png": picture_card(w, h, s, icon("li", 70, h / 2 + 4, "#FFFFFF", 2.2), "送TA一份图礼",
                                     "输入礼物名称，按回车生成礼物图"),
        "err.png": picture_card(w, h, dict(s, light="#F6A39B", main="#E25B4F", dark="#B8392E"),
                                f'<circle cx="56" cy="{h/2-8}" r="4.5" fill="#FFF"/>'
                                f'<circle cx="84" cy="{h/2-8}" r="4.5" fill="#FFF"/>'
                                f'<path d="M52,{h/2+22} q18,-16 36,0" fill="none" stroke="#FFF" stroke-width="4" '
                                f'stroke-linecap="round"/>', "哎呀，图片没出来", "网络好像不太顺畅，请稍后再试"),
        "face.png": svg(96, 96, '<g clip-path="url(#r)"><rect width="96" height="96" fill="url(#bgf)"/>'
                        f'<circle cx="48" cy="38" r="19" fill="{s["main"]}"/>'
                        f'<ellipse cx="48" cy="98" rx="36" ry="32" fill="{s["main"]}"/></g>',
                        grad("bgf", "#DCEBFA", "#B9D4F0") +
                        '<clipPath id="r"><rect width="96" height="96" rx="10"/></clipPath>'),
    }
    for name, content in pics.items():
        with open(os.path.join(out, name + ".svg"), "w", encoding="utf-8") as f:
            f.write(content)


def app_icon(size, s=SKINS["default"]):
    """The program icon: a picture speech bubble on a blue tile."""
    k = size / 32.0
    defs = grad("tile", s["light"], s["dark"])
    detail = size >= 24
    body = (rrect(0.5 * k, 0.5 * k, 31 * k, 31 * k, 7 * k, "url(#tile)") +
            (rrect(0.5 * k, 0.5 * k, 31 * k, 15 * k, 7 * k, "#FFFFFF", extra='opacity="0.18"') if detail else "") +
            f'<path d="M{6*k},{7*k} h{20*k} a{2*k},{2*k} 0 0 1 {2*k},{2*k} v{11*k} a{2*k},{2*k} 0 0 1 '
            f'{-2*k},{2*k} h{-11*k} l{-6*k},{5*k} v{-5*k} h{-3*k} a{2*k},{2*k} 0 0 1 {-2*k},{-2*k} '
            f'v{-11*k} a{2*k},{2*k} 0 0 1 {2*k},{-2*k} z" fill="#FFFFFF"/>' +
            f'<path d="M{9*k},{18*k} l{5*k},{-6*k} l{3.5*k},{3.5*k} l{2.5*k},{-2.5*k} l{4.5*k},{5*k} z" '
            f'fill="{s["main"]}"/>' +
            f'<circle cx="{21.5*k}" cy="{11.5*k}" r="{1.8*k}" fill="{s["accent"]}"/>')
    return svg(size, size, body, defs)


def write_art(root):
    out = os.path.join(root, "res", "art", "src")
    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(out)
    s = SKINS["default"]
    # The icons (resources 128 and 163): one scalable drawing each, rendered by
    # res/CMakeLists.txt at every icon size.
    with open(os.path.join(root, "res", "art", "zunpa.svg"), "w", encoding="utf-8") as f:
        f.write(app_icon(256))
    with open(os.path.join(root, "res", "art", "tray.svg"), "w", encoding="utf-8") as f:
        f.write(app_icon(256, dict(s, light="#4C9BEA", dark="#1558A8")))
    files = {}
    tile = app_icon(32)
    logo_body = ('<rect width="380" height="66" fill="url(#lg)"/>'
                 '<rect width="380" height="30" fill="#FFF" opacity="0.12"/>'
                 f'<g transform="translate(14,9) scale(1.5)">{tile[tile.index("<rect"):tile.rindex("</svg>")]}</g>'
                 + text(74, 38, "Zunpa", 30, "#FFFFFF", "start", "bold", 'font-style="italic"')
                 + text(178, 36, "图聊 · 图礼", 18, "#FFFFFF", "start", "bold")
                 + text(178, 54, "一句话，变成一张图", 11, "#FFFFFF", "start", "normal", 'opacity="0.85"'))
    logo = svg(380, 66, logo_body, grad("lg", s["light"], s["dark"], 1, 0.3) + grad("tile", s["light"], s["dark"]))
    files["giflogo.gif.0"] = logo
    for name, content in files.items():
        with open(os.path.join(out, name + ".svg"), "w", encoding="utf-8") as f:
            f.write(content)


def main():
    base = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    root = os.path.join(base, "skins")
    for key, s in SKINS.items():
        write_skin(key, s, root)
    write_images(root)
    write_art(base)


if __name__ == "__main__":
    main()
