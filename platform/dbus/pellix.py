'''The maker's remote-access service "com.velmora.Pellix" on a small scale, for the tests.

Its methods flip the matching status property, then emit "changed" and one "message" line.
Tests set the properties through org.freedesktop.DBus.Properties.Set (which does not emit
"changed") and emit "changed" or "message" with the mock interface's EmitSignal.
Tunnel status: 0 closed, 1 broken, 2 open, 3 not installed. Firewall: 0 enabled, 1 broken,
2 disabled, 3 unknown, 4 not installed.
'''

import dbus

BUS_NAME = 'com.velmora.Pellix'
MAIN_OBJ = '/'
MAIN_IFACE = 'com.velmora.Pellix.Manager'
SYSTEM_BUS = True


def _command(prop, value, line):
    code = ''
    if prop:
        code += f"self.Set('{MAIN_IFACE}', '{prop}', dbus.Int32({value}))\n"
    code += f"self.EmitSignal('{MAIN_IFACE}', 'changed', '', [])\n"
    code += f"self.EmitSignal('{MAIN_IFACE}', 'message', 's', ['{line}'])\n"
    return code


def load(mock, parameters):
    parameters = parameters or {}
    mock.AddProperties(MAIN_IFACE, {
        'vnc_tunnel_status': dbus.Int32(parameters.get('vnc_tunnel_status', 0)),
        'ssh_tunnel_status': dbus.Int32(parameters.get('ssh_tunnel_status', 0)),
        'fw_status': dbus.Int32(parameters.get('fw_status', 0)),
        'host': dbus.String(parameters.get('host', '192.0.2.10')),
        'port': dbus.Int32(parameters.get('port', 22)),
        'ssh_tunnel_port': dbus.Int32(parameters.get('ssh_tunnel_port', 2222)),
        'login': dbus.String(parameters.get('login', 'assistant')),
    })
    mock.AddMethods(MAIN_IFACE, [
        ('openVncTunnel', '', '', _command('vnc_tunnel_status', 2, 'VNC tunnel opened')),
        ('closeVncTunnel', '', '', _command('vnc_tunnel_status', 0, 'VNC tunnel closed')),
        ('openSshTunnel', '', '', _command('ssh_tunnel_status', 2, 'SSH tunnel opened')),
        ('closeSshTunnel', '', '', _command('ssh_tunnel_status', 0, 'SSH tunnel closed')),
        ('enableUfw', '', '', _command('fw_status', 0, 'Firewall enabled')),
        ('disableUfw', '', '', _command('fw_status', 2, 'Firewall disabled')),
        ('appendUfwExclude', '', '', _command(None, 0, 'Firewall exclusion appended')),
        ('restartUfw', '', '', _command(None, 0, 'Firewall restarted')),
    ])
