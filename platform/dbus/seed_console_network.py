#!/usr/bin/python3
'''Gives the console's NetworkManager mock a bridge console's network: two Ethernet ports (one
up on the bridge LAN), a Wi-Fi adapter that sees the harbour's networks, and a wired profile.

Usage: seed_console_network.py   (DBUS_SYSTEM_BUS_ADDRESS names the bus the mock is on)'''

import dbus

bus = dbus.SystemBus()
manager = bus.get_object('org.freedesktop.NetworkManager', '/org/freedesktop/NetworkManager')
mock = dbus.Interface(manager, 'org.freedesktop.DBus.Mock')
settings = dbus.Interface(bus.get_object('org.freedesktop.NetworkManager', '/org/freedesktop/NetworkManager/Settings'),
                          'org.freedesktop.NetworkManager.Settings')

eth0 = mock.AddConsoleDevice('eth0', 'eth0', dbus.UInt32(1), dbus.UInt32(100), '52:54:00:12:34:01', True)
mock.SetDeviceIp4(eth0, '10.0.0.5', ['10.0.0.5/24'], '10.0.0.1', ['10.0.0.1', '192.0.2.53'], dbus.UInt32(1))
eth1 = mock.AddConsoleDevice('eth1', 'eth1', dbus.UInt32(1), dbus.UInt32(30), '52:54:00:12:34:02', True)
wlan0 = mock.AddConsoleDevice('wlan0', 'wlan0', dbus.UInt32(2), dbus.UInt32(30), '52:54:00:12:34:03', True)
for name, ssid, strength, rsn in (('ap1', 'Tarnvik Harbour', 82, 0x188), ('ap2', 'Quay', 45, 0),
                                  ('ap3', 'Pilot station', 20, 0x188)):
    mock.AddConsoleAccessPoint(wlan0, name, dbus.ByteArray(ssid.encode()), dbus.Byte(strength), dbus.UInt32(rsn),
                               dbus.UInt32(0))
lan = settings.AddConnection({
    'connection': {'id': 'Bridge LAN', 'type': '802-3-ethernet', 'uuid': '5b0c8d4e-6c1d-4a51-9b0e-1f4f7d2a9c01',
                   'autoconnect': True},
    '802-3-ethernet': {'duplex': 'full'},
    'ipv4': {'method': 'auto'},
    'ipv6': {'method': 'ignore'},
})
mock.SetAvailableConnections(eth0, dbus.Array([lan], signature='o'))
mock.SetAvailableConnections(eth1, dbus.Array([lan], signature='o'))
