#!/usr/bin/env python3
"""Writes the SVG sources of the menu icons, the one-touch button images and the alert list
images, then renders them to the PNG files under resources/common with the small Qt renderer
beside this script.

Usage: make_icons.py <renderer executable>
The menu and button glyphs are drawn white on transparent and the pages tint them for the
palette; the alert images carry their own colours, one set per palette."""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
SVG_DIR = os.path.join(HERE, 'svg')

STROKE = 'fill="none" stroke="#FFFFFF" stroke-width="4" stroke-linecap="round" stroke-linejoin="round"'
FILL = 'fill="#FFFFFF"'


def text(label, size=26):
    return ('<text x="32" y="%d" text-anchor="middle" font-family="DejaVu Sans" font-weight="bold" '
            'font-size="%d" %s>%s</text>' % (32 + size * 0.36, size, FILL, label))


GLYPHS = {
    # Main menu
    'SAR': '<circle cx="32" cy="32" r="22" %s/><circle cx="32" cy="32" r="10" %s/>'
           '<path d="M16 16 L25 25 M48 16 L39 25 M16 48 L25 39 M48 48 L39 39" %s/>' % (STROKE, STROKE, STROKE),
    'Alert': '<path d="M32 8 L58 54 L6 54 Z" %s/><path d="M32 24 L32 38" %s/><circle cx="32" cy="46" r="3" %s/>'
             % (STROKE, STROKE, FILL),
    'Logbook': '<path d="M14 8 L46 8 L50 12 L50 56 L14 56 Z" %s/><path d="M22 8 L22 56 M28 20 L44 20 M28 30 L44 30 M28 40 L40 40" %s/>'
               % (STROKE, STROKE),
    'Route': '<path d="M10 52 L24 30 L40 40 L54 12" %s/><circle cx="10" cy="52" r="4" %s/><circle cx="24" cy="30" r="4" %s/>'
             '<circle cx="40" cy="40" r="4" %s/><circle cx="54" cy="12" r="4" %s/>' % (STROKE, FILL, FILL, FILL, FILL),
    'Enc': '<path d="M6 14 L22 8 L42 14 L58 8 L58 50 L42 56 L22 50 L6 56 Z M22 8 L22 50 M42 14 L42 56" %s/>' % STROKE,
    'Radar': '<circle cx="32" cy="32" r="24" %s/><circle cx="32" cy="32" r="12" %s/><path d="M32 32 L49 15" %s/>'
             '<circle cx="44" cy="40" r="3" %s/>' % (STROKE, STROKE, STROKE, FILL),
    'ManualUpdate': '<path d="M12 52 L16 38 L44 10 L54 20 L26 48 Z M38 16 L48 26" %s/><path d="M10 58 L54 58" %s/>'
                    % (STROKE, STROKE),
    'Marker': '<path d="M32 58 C32 58 14 38 14 26 A18 18 0 0 1 50 26 C50 38 32 58 32 58 Z" %s/><circle cx="32" cy="26" r="6" %s/>'
              % (STROKE, STROKE),
    'Observation': '<path d="M4 32 C14 16 50 16 60 32 C50 48 14 48 4 32 Z" %s/><circle cx="32" cy="32" r="8" %s/>'
                   % (STROKE, FILL),
    'Help': '<circle cx="32" cy="32" r="24" %s/>' % STROKE + text('?', 32),
    'Target': '<path d="M32 8 L48 54 L32 44 L16 54 Z" %s/>' % STROKE,
    'Settings': '<circle cx="32" cy="32" r="9" %s/><path d="M32 6 L32 14 M32 50 L32 58 M6 32 L14 32 M50 32 L58 32 '
                'M13.6 13.6 L19.3 19.3 M44.7 44.7 L50.4 50.4 M13.6 50.4 L19.3 44.7 M44.7 19.3 L50.4 13.6" %s/>'
                '<circle cx="32" cy="32" r="18" %s/>' % (STROKE, STROKE, STROKE),
    'Off': '<path d="M20 16 A22 22 0 1 0 44 16" %s/><path d="M32 6 L32 32" %s/>' % (STROKE, STROKE),
    'Navtex': '<path d="M32 58 L32 22 M20 58 L32 22 L44 58" %s/><path d="M18 14 A20 20 0 0 1 46 14 M24 20 A11 11 0 0 1 40 20" %s/>'
              % (STROKE, STROKE),
    # One-touch column
    'Ahead': '<path d="M32 8 L46 24 M32 8 L18 24 M32 8 L32 56" %s/><path d="M22 40 L32 30 L42 40" %s/>' % (STROKE, STROKE),
    'TM': text('TM'),
    'RM': text('RM'),
    'N': text('N', 34),
    'Cup': text('C', 34),
    'Course': text('H', 34),
    'M': text('R', 34),
    'RadarMode': '<circle cx="32" cy="32" r="24" %s/><path d="M32 8 L32 56 M8 32 L56 32" %s/><path d="M32 32 L48 16" %s/>'
                 % (STROKE, 'fill="none" stroke="#FFFFFF" stroke-width="2"', STROKE),
    'Info': '<circle cx="32" cy="32" r="24" %s/><path d="M32 28 L32 46" %s/><circle cx="32" cy="19" r="3.5" %s/>'
            % (STROKE, STROKE, FILL),
    'Anchor': '<circle cx="32" cy="12" r="5" %s/><path d="M32 17 L32 56 M20 26 L44 26 M10 38 C12 50 24 56 32 56 C40 56 52 50 54 38" %s/>'
              % (STROKE, STROKE),
    'Quick_settings': '<path d="M12 16 L52 16 M12 32 L52 32 M12 48 L52 48" %s/><circle cx="24" cy="16" r="5" %s/>'
                      '<circle cx="42" cy="32" r="5" %s/><circle cx="30" cy="48" r="5" %s/>' % (STROKE, FILL, FILL, FILL),
    'MOB': '<circle cx="32" cy="16" r="7" %s/><path d="M32 24 L32 40 M20 30 L44 30" %s/>'
           '<path d="M6 50 Q14 44 22 50 T38 50 T54 50 T62 50" %s/>' % (FILL, STROKE, STROKE),
    'Event': '<path d="M16 58 L16 8" %s/><path d="M16 10 L50 18 L16 30 Z" %s/>' % (STROKE, FILL),
    'STD': text('STD', 22),
    'Catzoc': '<path d="M32 10 L37 24 L52 24 L40 33 L45 48 L32 39 L19 48 L24 33 L12 24 L27 24 Z" %s/>' % STROKE,
    'TargetCross': '<path d="M32 8 L46 48 L32 40 L18 48 Z" %s/><path d="M10 10 L54 54" %s/>' % (STROKE, STROKE),
    'Simple_menu': '<path d="M12 18 L52 18 M12 32 L52 32 M12 46 L52 46" %s/>' % STROKE,
    # Scalable icons
    'centre-on': '<circle cx="32" cy="32" r="18" %s/><path d="M32 4 L32 18 M32 46 L32 60 M4 32 L18 32 M46 32 L60 32" %s/>'
                 '<circle cx="32" cy="32" r="6" %s/>' % (STROKE, STROKE, FILL),
    'centre-off': '<circle cx="32" cy="32" r="18" %s stroke-dasharray="6 5"/><path d="M32 4 L32 18 M32 46 L32 60 M4 32 L18 32 M46 32 L60 32" %s/>'
                  % (STROKE, STROKE),
    'DR': text('DR'),
    # Settings menu tiles
    'settings/ENC': '<path d="M6 14 L22 8 L42 14 L58 8 L58 50 L42 56 L22 50 L6 56 Z M22 8 L22 50 M42 14 L42 56" %s/>'
                    '<path d="M10 40 Q16 30 22 34" %s/>' % (STROKE, 'fill="none" stroke="#FFFFFF" stroke-width="2.5"'),
    'settings/target': '<path d="M32 6 L46 50 L32 40 L18 50 Z" %s/><path d="M32 40 L32 60" %s/>'
                       '<circle cx="32" cy="28" r="3" %s/>' % (STROKE, STROKE, FILL),
    'settings/gc': '<path d="M10 22 C18 14 26 14 32 22 C38 30 46 30 54 22" %s/><path d="M6 52 L58 52" %s/>'
                   '<path d="M20 52 L26 38 L32 44 L38 34 L46 52" %s/>' % (STROKE, STROKE, STROKE),
    'settings/alert': '<path d="M32 6 L60 56 L4 56 Z" %s/><path d="M32 22 L32 40" %s/><circle cx="32" cy="48" r="3.2" %s/>'
                      % (STROKE, STROKE, FILL),
    'settings/message': '<path d="M8 10 L56 10 L56 42 L28 42 L16 54 L16 42 L8 42 Z" %s/>'
                        '<path d="M16 20 L48 20 M16 30 L40 30" %s/>' % (STROKE, STROKE),
    'settings/navtex_icon': '<path d="M32 58 L32 24 M20 58 L32 24 L44 58 M24 46 L40 46" %s/>'
                            '<path d="M16 16 A22 22 0 0 1 48 16 M23 23 A12 12 0 0 1 41 23" %s/>'
                            '<circle cx="32" cy="24" r="3" %s/>' % (STROKE, STROKE, FILL),
    'settings/tools': '<circle cx="32" cy="32" r="22" %s/><path d="M32 10 L32 18 M32 46 L32 54 M10 32 L18 32 M46 32 L54 32" %s/>'
                      '<path d="M24 42 L36 28 L40 22 L34 26 Z" %s/>' % (STROKE, STROKE, FILL),
    'settings/echo': '<path d="M6 14 L58 14" %s/><path d="M32 14 L32 24" %s/>'
                     '<path d="M20 30 A14 10 0 0 0 44 30 M14 38 A20 14 0 0 0 50 38" %s/>'
                     '<path d="M4 56 L16 50 L26 54 L38 48 L48 53 L60 50" %s/>' % (STROKE, STROKE, STROKE, STROKE),
    'settings/Ship': '<path d="M32 4 L44 18 L44 58 L20 58 L20 18 Z" %s/><path d="M26 30 L38 30 L38 42 L26 42 Z" %s/>'
                     % (STROKE, STROKE),
    'settings/system': '<path d="M6 10 L58 10 L58 44 L6 44 Z" %s/><path d="M24 56 L40 56 M32 44 L32 56" %s/>'
                       '<path d="M14 34 L24 24 L32 30 L48 18" %s/>' % (STROKE, STROKE, STROKE),
}

MENU_ICONS = ['SAR', 'Alert', 'Logbook', 'Route', 'Enc', 'Radar', 'ManualUpdate', 'Marker', 'Observation', 'Help',
              'Target', 'Settings', 'Off']
LEFT_IMAGES = ['Ahead', 'TM', 'RM', 'N', 'Cup', 'Course', 'M', 'RadarMode', 'Info', 'Anchor', 'Quick_settings', 'MOB',
               'Event', 'Help', 'STD', 'Catzoc', 'TargetCross', 'Simple_menu']
SVG_ICONS = ['centre-on', 'centre-off', 'DR']
SETTINGS_ICONS = ['ENC', 'target', 'gc', 'alert', 'message', 'navtex_icon', 'tools', 'echo', 'Ship', 'system']
PALETTES = ['Day', 'Dusk', 'Night']


# Alert list images, one set per palette: the shape tells the priority (caution a square,
# warning a triangle, alarm a circle, emergency a circle in a ring), a filled shape is the
# "on" phase and an outlined one the "off" phase of the blink, and a badge at the lower right
# tells the state (arrow: responsibility transferred, tick: rectified, struck loudspeaker:
# silenced, struck tick: acknowledgement impossible). Normal alerts are drawn grey.
ALERT_PALETTES = {
    'day': {'caution': '#FFD500', 'warning': '#FFA100', 'alarm': '#FF4000', 'emergency': '#FF0000',
            'ink': '#000000', 'normal': '#7A8693', 'badge': '#FFFFFF', 'text': '#101418'},
    'dusk': {'caution': '#EAC718', 'warning': '#E08A00', 'alarm': '#CC0000', 'emergency': '#D00000',
             'ink': '#000000', 'normal': '#6D7782', 'badge': '#D7DDE4', 'text': '#D7DDE4'},
    'night': {'caution': '#B39000', 'warning': '#A86400', 'alarm': '#B40000', 'emergency': '#B40000',
              'ink': '#140800', 'normal': '#4A3C2E', 'badge': '#8A6F52', 'text': '#8A6F52'},
}
ALERT_STATES = ['transf_', 'ackn_', 'rectif_', 'sil_', 'unackn_']


def alert_shape(kind, fill, stroke):
    paint = 'fill="%s" stroke="%s" stroke-width="4" stroke-linejoin="round"' % (fill, stroke)
    if kind == 'caution':
        return '<rect x="9" y="9" width="46" height="46" rx="4" %s/>' % paint
    if kind == 'warning':
        return '<path d="M32 5 L60 55 L4 55 Z" %s/>' % paint
    if kind == 'alarm':
        return '<circle cx="32" cy="32" r="25" %s/>' % paint
    return ('<circle cx="32" cy="32" r="28" fill="none" stroke="%s" stroke-width="3"/>'
            '<circle cx="32" cy="32" r="21" %s/>' % (stroke, paint))


def exclamation(kind, colour):
    top, bottom, dot = (24, 42, 48.5) if kind == 'warning' else (17, 37, 45)
    return ('<path d="M28.5 %d L35.5 %d L34 %d L30 %d Z" fill="%s"/><circle cx="32" cy="%s" r="3.6" fill="%s"/>'
            % (top, top, bottom, bottom, colour, dot, colour))


def alert_badge(state, colours):
    disc = '<circle cx="50" cy="50" r="12" fill="%s" stroke="%s" stroke-width="2"/>' % (colours['badge'], colours['ink'])
    ink = 'fill="none" stroke="%s" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"' % colours['ink']
    if state == 'transf_':
        return disc + '<path d="M43 50 L57 50 M52 45 L57 50 L52 55" %s/>' % ink
    if state == 'rectif_':
        return disc + '<path d="M44 50 L48.5 55 L56.5 44" %s/>' % ink
    if state == 'sil_':
        return (disc + '<path d="M43 47 L46.5 47 L51 43 L51 57 L46.5 53 L43 53 Z" fill="%s"/>' % colours['ink']
                + '<path d="M42 58 L58 42" %s/>' % ink)
    if state == 'impossible':
        return disc + '<path d="M44 50 L48.5 55 L56.5 44" %s/><path d="M43 43 L57 57" %s/>' % (ink, ink)
    return ''


def alert_icon(kind, colours, on=True, state='', normal=False):
    """One alert image: the priority's shape, filled when on, outlined when off or normal."""
    if normal:
        body = alert_shape(kind, 'none', colours['normal']) + exclamation(kind, colours['normal'])
    elif on:
        body = alert_shape(kind, colours[kind], colours['ink']) + exclamation(kind, colours['ink'])
    else:
        body = alert_shape(kind, 'none', colours[kind]) + exclamation(kind, colours[kind])
    return body + alert_badge(state, colours)


def alert_images(colours):
    """File name -> SVG body of one palette's alert images."""
    images = {
        'caution_normal': alert_icon('caution', colours, normal=True),
        'caution': alert_icon('caution', colours),
        'emergency_on': alert_icon('emergency', colours),
        'emergency_off': alert_icon('emergency', colours, on=False),
        'warning_ackn_impossible_on': alert_icon('warning', colours, state='impossible'),
        'warning_ackn_impossible_off': alert_icon('warning', colours, on=False, state='impossible'),
        'sort_up': '<path d="M32 14 L54 48 L10 48 Z" fill="%s"/>' % colours['text'],
        'sort_down': '<path d="M32 50 L54 16 L10 16 Z" fill="%s"/>' % colours['text'],
    }
    for kind in ('warning', 'alarm'):
        images[kind + '_normal'] = alert_icon(kind, colours, normal=True)
        for state in ALERT_STATES:
            images[kind + '_' + state + 'on'] = alert_icon(kind, colours, True, state)
            images[kind + '_' + state + 'off'] = alert_icon(kind, colours, False, state)
    return images


# Chart cursors, one set per palette: a dark glyph with a light halo so that it reads on
# both land and water. The hot spot is the centre.
CURSOR_PALETTES = {
    'Day': ('#000000', '#FFFFFF'),
    'Dusk': ('#E0E0E0', '#202020'),
    'Night': ('#A05A2C', '#140800'),
}


def cursor_images(ink, halo):
    def both(path):
        return ('<path d="%s" fill="none" stroke="%s" stroke-width="6" stroke-linecap="round"/>'
                '<path d="%s" fill="none" stroke="%s" stroke-width="2.5" stroke-linecap="round"/>'
                % (path, halo, path, ink))
    cross = both('M32 6 L32 26 M32 38 L32 58 M6 32 L26 32 M38 32 L58 32')
    zoom = (both('M32 6 L32 22 M32 42 L32 58 M6 32 L22 32 M42 32 L58 32')
            + both('M24 24 L40 24 L40 40 L24 40 Z') + both('M32 28 L32 36 M28 32 L36 32'))
    centre = both('M32 6 L32 24 M32 40 L32 58 M6 32 L24 32 M40 32 L58 32')
    geo = centre + both('M32 18 A14 14 0 1 1 31.9 18 Z')
    arpa_add = centre + both('M20 20 L44 20 L44 44 L20 44 Z') + both('M32 27 L32 37 M27 32 L37 32')
    arpa_remove = centre + both('M20 20 L44 20 L44 44 L20 44 Z') + both('M27 32 L37 32')
    fix_pos = centre + both('M32 26 L38 32 L32 38 L26 32 Z')
    frame = both('M10 22 L10 10 L22 10 M42 10 L54 10 L54 22 M54 42 L54 54 L42 54 M22 54 L10 54 L10 42')
    frame += both('M32 26 L32 38 M26 32 L38 32')
    lens = both('M28 12 A16 16 0 1 1 27.9 12 Z') + both('M40 40 L56 56')
    measure = centre + both('M32 32 L54 10') + both('M46 10 L54 10 L54 18')
    marker = centre + both('M46 26 C46 26 38 17 38 11 A8 8 0 0 1 54 11 C54 17 46 26 46 26 Z')
    return {'cursor_marker': marker, 'cursor_cross': cross, 'cursor_zoom': zoom, 'cursor_geo': geo, 'cursor_arpa_add': arpa_add,
            'cursor_arpa_remove': arpa_remove, 'cursor_fix_pos': fix_pos, 'cursor_frame': frame,
            'cursor_lens': lens, 'cursor_measure': measure}


# The radial state menu's buttons, one set per palette: a disc with the tool's glyph, lighter
# while pressed.
TOUCH_PALETTES = {
    'Day': ('#E8ECF0', '#C8D4E0', '#1A2430'),
    'Dusk': ('#2C343C', '#46525E', '#D7DDE4'),
    'Night': ('#140C04', '#2A1A0A', '#A05A2C'),
}
TOUCH_GLYPHS = {
    'touch_cross': 'M32 14 L32 26 M32 38 L32 50 M14 32 L26 32 M38 32 L50 32',
    'touch_measure': 'M18 46 L46 18 M18 46 m0 0 a6 6 0 1 0 0.1 0 M30 30 L36 36',
    'touch_zoom': 'M20 20 L44 20 L44 44 L20 44 Z M32 26 L32 38 M26 32 L38 32',
    'touch_frame': 'M18 18 L46 18 L46 46 L18 46 Z M24 28 L40 28 M24 34 L40 34 M24 40 L34 40',
    'touch_lens': 'M28 28 m-10 0 a10 10 0 1 0 20 0 a10 10 0 1 0 -20 0 M35 35 L48 48',
    'touch_cursor_marker': 'M32 50 C32 50 20 37 20 28 A12 12 0 0 1 44 28 C44 37 32 50 32 50 Z',
    'touch_cursor_geo': 'M32 14 L32 50 M14 32 L50 32 M32 32 m-10 0 a10 10 0 1 0 20 0 a10 10 0 1 0 -20 0',
    'touch_arpa': 'M32 16 L46 46 L32 38 L18 46 Z M14 14 L22 14 M14 14 L14 22 M50 50 L42 50 M50 50 L50 42',
}


def touch_images(face, pressed, ink):
    images = {}
    for name, path in TOUCH_GLYPHS.items():
        for suffix, fill in (('', face), ('_press', pressed)):
            images[name + suffix] = ('<circle cx="32" cy="32" r="29" fill="%s" stroke="%s" stroke-width="3"/>'
                                     '<path d="%s" fill="none" stroke="%s" stroke-width="4" stroke-linecap="round" '
                                     'stroke-linejoin="round"/>' % (fill, ink, path, ink))
    return images


# The small action icons of the chart-area controls, in a mid grey that reads on every palette.
ACTION_STROKE = 'fill="none" stroke="#6E7A86" stroke-width="6" stroke-linecap="round" stroke-linejoin="round"'
ACTION_ICONS = {
    'check': '<path d="M12 34 L26 48 L52 18" %s/>' % ACTION_STROKE,
    'close': '<path d="M16 16 L48 48 M48 16 L16 48" %s/>' % ACTION_STROKE,
    'plus': '<path d="M32 12 L32 52 M12 32 L52 32" %s/>' % ACTION_STROKE,
    'minus': '<path d="M12 32 L52 32" %s/>' % ACTION_STROKE,
}


# The user markers' table images, one set per palette: a numbered disc, ringed while its row is
# selected.
MARKER_PALETTES = {
    'Day': ('#C0392B', '#FFFFFF', '#F1C40F'),
    'Dusk': ('#E06050', '#FFFFFF', '#F1C40F'),
    'Night': ('#A05A2C', '#140800', '#C08040'),
}


def marker_images(fill, ink, ring):
    images = {}
    for number in range(1, 5):
        disc = ('<circle cx="32" cy="32" r="20" fill="%s" stroke="%s" stroke-width="3"/>'
                '<text x="32" y="41" text-anchor="middle" font-family="DejaVu Sans" font-weight="bold" '
                'font-size="24" fill="%s">%d</text>' % (fill, ink, ink, number))
        images['Mark_%d' % number] = disc
        images['Mark_hilight_%d' % number] = ('<circle cx="32" cy="32" r="28" fill="none" stroke="%s" '
                                              'stroke-width="5"/>' % ring) + disc
    return images


# The wind panel: the north mark drawn on the rose, and the wind arrows by force (white; the page
# tints them). Arrow 0 is calm; from 1 on the arrow points down its shaft to the rose's centre
# with half a feather per step.
def wind_images():
    images = {'nord': '<path d="M32 4 L42 24 L22 24 Z" fill="#404850"/>'
                      '<path d="M22 60 L22 30 L42 60 L42 30" fill="none" stroke="#404850" stroke-width="5" '
                      'stroke-linejoin="round"/>'}
    white = 'stroke="#FFFFFF" stroke-width="4" stroke-linecap="round" fill="none"'
    images['arrow0'] = '<circle cx="32" cy="32" r="12" %s/>' % white
    for step in range(1, 15):
        body = '<path d="M32 6 L32 58" %s/><path d="M22 46 L32 60 L42 46 Z" fill="#FFFFFF"/>' % white
        for feather in range(step // 2):
            y = 6 + feather * 6
            body += '<path d="M32 %d L50 %d" %s/>' % (y, y - 6, white)
        if step % 2:
            y = 6 + (step // 2) * 6
            body += '<path d="M32 %d L41 %d" %s/>' % (y, y - 3, white)
        images['arrow%d' % step] = body
    return images


def svg_text(body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">%s</svg>\n'
            % body)


# Wi-Fi strength images of the access-point list, per palette and for a normal and a
# highlighted entry: one to three arcs by strength, with a padlock for a protected network.
WIFI_PALETTES = {
    'DAY': {'Normal': ('#1C2631', '#B8C0C8'), 'Highlight': ('#FFFFFF', '#7FA7D0')},
    'DUSK': {'Normal': ('#CFD6DE', '#56606B'), 'Highlight': ('#FFFFFF', '#8FB3D6')},
    'NIGHT': {'Normal': ('#8A6F52', '#3A3026'), 'Highlight': ('#D8B890', '#6B5236')},
}


def wifi_image(bars, locked, ink, faint):
    arcs = ['M26 44 A8 8 0 0 1 38 44', 'M18 36 A19 19 0 0 1 46 36', 'M10 28 A30 30 0 0 1 54 28']
    body = '<circle cx="32" cy="50" r="4" fill="%s"/>' % ink
    for i, arc in enumerate(arcs):
        colour = ink if i < bars else faint
        body += ('<path d="%s" fill="none" stroke="%s" stroke-width="5" stroke-linecap="round"/>' % (arc, colour))
    if locked:
        body += ('<rect x="44" y="44" width="16" height="14" rx="2" fill="%s"/>'
                 '<path d="M47 44 L47 40 A5 5 0 0 1 57 40 L57 44" fill="none" stroke="%s" stroke-width="2.5"/>'
                 % (ink, ink))
    return body


def wifi_images(ink, faint):
    images = {}
    for name, bars in (('wifi_full', 3), ('wifi_middle', 2), ('wifi_low', 1)):
        images[name] = wifi_image(bars, False, ink, faint)
        images['lock_' + name] = wifi_image(bars, True, ink, faint)
    return images


def svg(name):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">%s</svg>\n'
            % GLYPHS[name])


def main():
    renderer = sys.argv[1]
    os.makedirs(SVG_DIR, exist_ok=True)
    for name in GLYPHS:
        source = os.path.join(SVG_DIR, name + '.svg')
        os.makedirs(os.path.dirname(source), exist_ok=True)
        with open(source, 'w') as out:
            out.write(svg(name))
    jobs = []
    menu_dir = os.path.join(ROOT, 'resources/common/icons/Menu')
    os.makedirs(menu_dir, exist_ok=True)
    for name in MENU_ICONS:
        jobs.append((name, os.path.join(menu_dir, name + '.png')))
    for palette in PALETTES:
        left = os.path.join(ROOT, 'resources/common/images/LeftButtons', palette, 'Off')
        square = os.path.join(ROOT, 'resources/common/images/Menu', palette, 'Square')
        os.makedirs(left, exist_ok=True)
        os.makedirs(square, exist_ok=True)
        for name in LEFT_IMAGES:
            jobs.append((name, os.path.join(left, name + '.png')))
        jobs.append(('Navtex', os.path.join(square, 'Navtex.png')))
    for palette, colours in ALERT_PALETTES.items():
        svg_dir = os.path.join(SVG_DIR, 'AlertsList', palette)
        png_dir = os.path.join(ROOT, 'resources/common/images/AlertsList', palette)
        os.makedirs(svg_dir, exist_ok=True)
        os.makedirs(png_dir, exist_ok=True)
        for name, body in sorted(alert_images(colours).items()):
            source = os.path.join(svg_dir, name + '.svg')
            with open(source, 'w') as out:
                out.write(svg_text(body))
            jobs.append((os.path.join('AlertsList', palette, name), os.path.join(png_dir, name + '.png')))
    for palette, (ink, halo) in CURSOR_PALETTES.items():
        svg_dir = os.path.join(SVG_DIR, 'CursorIcons', palette)
        png_dir = os.path.join(ROOT, 'resources/common/images/CursorIcons', palette)
        os.makedirs(svg_dir, exist_ok=True)
        os.makedirs(png_dir, exist_ok=True)
        images = cursor_images(ink, halo)
        images.update(touch_images(*TOUCH_PALETTES[palette]))
        for name, body in sorted(images.items()):
            with open(os.path.join(svg_dir, name + '.svg'), 'w') as out:
                out.write(svg_text(body))
            jobs.append((os.path.join('CursorIcons', palette, name), os.path.join(png_dir, name + '.png')))
    for palette, looks in WIFI_PALETTES.items():
        for look, (ink, faint) in looks.items():
            svg_dir = os.path.join(SVG_DIR, 'wifi', palette, look)
            png_dir = os.path.join(ROOT, 'resources/common/images/Settings/wifi', palette, look)
            os.makedirs(svg_dir, exist_ok=True)
            os.makedirs(png_dir, exist_ok=True)
            for name, body in sorted(wifi_images(ink, faint).items()):
                with open(os.path.join(svg_dir, name + '.svg'), 'w') as out:
                    out.write(svg_text(body))
                jobs.append((os.path.join('wifi', palette, look, name), os.path.join(png_dir, name + '.png')))
    for palette, colours in MARKER_PALETTES.items():
        svg_dir = os.path.join(SVG_DIR, 'Markers', palette)
        png_dir = os.path.join(ROOT, 'resources/common/images/Markers', palette)
        os.makedirs(svg_dir, exist_ok=True)
        os.makedirs(png_dir, exist_ok=True)
        for name, body in sorted(marker_images(*colours).items()):
            with open(os.path.join(svg_dir, name + '.svg'), 'w') as out:
                out.write(svg_text(body))
            jobs.append((os.path.join('Markers', palette, name), os.path.join(png_dir, name + '.png')))
    weather_svg = os.path.join(SVG_DIR, 'Weather')
    weather_png = os.path.join(ROOT, 'resources/common/icons/Weather')
    os.makedirs(weather_svg, exist_ok=True)
    os.makedirs(weather_png, exist_ok=True)
    for name, body in sorted(wind_images().items()):
        with open(os.path.join(weather_svg, name + '.svg'), 'w') as out:
            out.write(svg_text(body))
        jobs.append((os.path.join('Weather', name), os.path.join(weather_png, name + '.png')))
    for name, target in jobs:
        subprocess.check_call([renderer, os.path.join(SVG_DIR, name + '.svg'), target, '64'])
    icons_dir = os.path.join(ROOT, 'resources/common/icons')
    for name, body in ACTION_ICONS.items():
        with open(os.path.join(icons_dir, name + '.svg'), 'w') as out:
            out.write(svg_text(body))
    for name in SVG_ICONS:
        with open(os.path.join(menu_dir, name + '.svg'), 'w') as out:
            out.write(svg(name))
    # The settings tiles scale with the panel, so they stay vector images.
    settings_dir = os.path.join(ROOT, 'resources/common/icons/settings')
    os.makedirs(settings_dir, exist_ok=True)
    for name in SETTINGS_ICONS:
        with open(os.path.join(settings_dir, name + '.svg'), 'w') as out:
            out.write(svg('settings/' + name))


if __name__ == '__main__':
    main()
