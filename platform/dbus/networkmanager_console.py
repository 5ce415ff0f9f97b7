'''NetworkManager for the console's tests and demonstration.

Loads python-dbusmock's "networkmanager" template as shipped and adds what the console's
network pages use of NetworkManager: devices of any type with their hardware address, IPv4
configurations with addresses, gateway and name servers, connection profiles that are really
stored, updated (the whole profile is replaced) and deleted, secrets, activation and
deactivation that create and remove active connections and move the device state, Wi-Fi access
points with separate RSN and WPA flags, and a switch that makes the next call of a method answer
with a D-Bus error. Every change is announced with the signals NetworkManager sends.

Control methods (interface org.freedesktop.DBus.Mock on /org/freedesktop/NetworkManager):
AddConsoleDevice, SetDeviceIp4, SetDeviceState, RemoveConsoleDevice, SetAvailableConnections,
AddConsoleAccessPoint, SetAccessPointStrength, SetWirelessEnabled, FailNext, Journal,
ResetConsole.
'''

import socket

import dbus

import dbusmock
from dbusmock import MOCK_IFACE
from dbusmock.templates import networkmanager as nm
# The shipped template's control methods stay available.
from dbusmock.templates.networkmanager import *  # noqa: F401,F403 pylint: disable=wildcard-import,unused-wildcard-import

BUS_NAME = nm.BUS_NAME
MAIN_OBJ = nm.MAIN_OBJ
SYSTEM_BUS = True
IS_OBJECT_MANAGER = True

MANAGER_OBJ = nm.MANAGER_OBJ
MANAGER_IFACE = nm.MANAGER_IFACE
SETTINGS_OBJ = nm.SETTINGS_OBJ
SETTINGS_IFACE = nm.SETTINGS_IFACE
DEVICE_IFACE = nm.DEVICE_IFACE
WIRED_IFACE = 'org.freedesktop.NetworkManager.Device.Wired'
WIRELESS_IFACE = nm.WIRELESS_DEVICE_IFACE
BOND_IFACE = 'org.freedesktop.NetworkManager.Device.Bond'
VLAN_IFACE = 'org.freedesktop.NetworkManager.Device.Vlan'
AP_IFACE = nm.ACCESS_POINT_IFACE
CONNECTION_IFACE = nm.CSETTINGS_IFACE
ACTIVE_IFACE = nm.ACTIVE_CONNECTION_IFACE
IP4_IFACE = 'org.freedesktop.NetworkManager.IP4Config'

# Debian 12's NetworkManager, so that NetworkManagerQt takes its current code paths.
DEFAULT_VERSION = '1.42.4'

SECRET_KEYS = ('psk', 'wep-key0', 'wep-key1', 'wep-key2', 'wep-key3', 'leap-password')

_state = {
    'fail': {},        # method name -> error message for its next call
    'journal': [],     # what was stored, updated, deleted and activated, in order
    'counter': 0,
}


def _next_number():
    _state['counter'] += 1
    return _state['counter']


def _check_fail(method):
    message = _state['fail'].pop(method, None)
    if message is not None:
        raise dbus.exceptions.DBusException(message, name='org.freedesktop.NetworkManager.Failed')


def _note(entry):
    _state['journal'].append(entry)


def _ip_to_wire(address):
    # NetworkManager's "au" addresses are in network byte order, read as a host integer.
    return dbus.UInt32(int.from_bytes(socket.inet_aton(address), 'little'))


def _manager():
    return dbusmock.get_object(MANAGER_OBJ)


def _settings():
    return dbusmock.get_object(SETTINGS_OBJ)


def _devices():
    return [str(p) for p in _manager().Get(MANAGER_IFACE, 'Devices')]


def _connection_id(settings):
    return str(settings.get('connection', {}).get('id', ''))


def _copy_settings(settings):
    copy = {}
    for group, values in settings.items():
        copy[str(group)] = dict(values)
    return copy


def _public_settings(settings):
    public = {}
    for group, values in settings.items():
        public[group] = dbus.Dictionary({k: v for k, v in values.items() if k not in SECRET_KEYS}, signature='sv')
    return dbus.Dictionary(public, signature='sa{sv}')


# --- connection profiles -------------------------------------------------------------------

def _connection_get_settings(self):
    _check_fail('GetSettings')
    return _public_settings(self.settings)


def _connection_get_secrets(self, setting):
    _check_fail('GetSecrets')
    values = self.settings.get(str(setting), {})
    secrets = {k: v for k, v in values.items() if k in SECRET_KEYS}
    return dbus.Dictionary({str(setting): dbus.Dictionary(secrets, signature='sv')}, signature='sa{sv}')


def _connection_update(self, settings):
    _check_fail('Update')
    stored = _copy_settings(settings)
    # The secrets are kept when the new profile carries none, as NetworkManager does.
    for group, values in self.settings.items():
        for key in SECRET_KEYS:
            if key in values and group in stored and key not in stored[group]:
                stored[group][key] = values[key]
    self.settings = stored
    _note('Update ' + _connection_id(stored))
    self.EmitSignal(CONNECTION_IFACE, 'Updated', '', [])


def _forget_connection(path):
    for device in _devices():
        dev = dbusmock.get_object(device)
        available = [p for p in dev.Get(DEVICE_IFACE, 'AvailableConnections') if str(p) != path]
        dev.Set(DEVICE_IFACE, 'AvailableConnections', dbus.Array(available, signature='o'))
    for active in list(_manager().Get(MANAGER_IFACE, 'ActiveConnections')):
        if str(dbusmock.get_object(str(active)).Get(ACTIVE_IFACE, 'Connection')) == path:
            _deactivate(str(active))
    connections = [p for p in _settings().Get(SETTINGS_IFACE, 'Connections') if str(p) != path]
    _settings().Set(SETTINGS_IFACE, 'Connections', dbus.Array(connections, signature='o'))
    _settings().EmitSignal(SETTINGS_IFACE, 'ConnectionRemoved', 'o', [dbus.ObjectPath(path)])
    obj = dbusmock.get_object(path)
    obj.EmitSignal(CONNECTION_IFACE, 'Removed', '', [])
    _manager().object_manager_emit_removed(path)
    _manager().RemoveObject(path)


def _connection_delete(self):
    _check_fail('Delete')
    _note('Delete ' + _connection_id(self.settings))
    _forget_connection(self.connection_path)


def _store_connection(settings):
    stored = _copy_settings(settings)
    stored.setdefault('connection', {})
    if 'uuid' not in stored['connection']:
        stored['connection']['uuid'] = dbus.String(str(__import__('uuid').uuid4()))
    path = SETTINGS_OBJ + '/' + str(_next_number())
    manager = _manager()
    manager.AddObject(path, CONNECTION_IFACE,
                      {'Unsaved': False, 'Flags': dbus.UInt32(0), 'Filename': ''}, [])
    obj = dbusmock.get_object(path)
    obj.settings = stored
    obj.connection_path = path
    obj.AddMethod(CONNECTION_IFACE, 'GetSettings', '', 'a{sa{sv}}', _connection_get_settings)
    obj.AddMethod(CONNECTION_IFACE, 'GetSecrets', 's', 'a{sa{sv}}', _connection_get_secrets)
    obj.AddMethod(CONNECTION_IFACE, 'Update', 'a{sa{sv}}', '', _connection_update)
    obj.AddMethod(CONNECTION_IFACE, 'Delete', '', '', _connection_delete)
    manager.object_manager_emit_added(path)
    connections = list(_settings().Get(SETTINGS_IFACE, 'Connections'))
    connections.append(dbus.ObjectPath(path))
    _settings().Set(SETTINGS_IFACE, 'Connections', dbus.Array(connections, signature='o'))
    _settings().EmitSignal(SETTINGS_IFACE, 'NewConnection', 'o', [dbus.ObjectPath(path)])
    return path


def _settings_add_connection(_self, settings):
    _check_fail('AddConnection')
    path = _store_connection(settings)
    _note('AddConnection ' + _connection_id(settings))
    return dbus.ObjectPath(path)


# --- activation ----------------------------------------------------------------------------

def _set_device_state(device, state, active='/'):
    dev = dbusmock.get_object(device)
    old = dev.Get(DEVICE_IFACE, 'State')
    dev.Set(DEVICE_IFACE, 'ActiveConnection', dbus.ObjectPath(active))
    dev.Set(DEVICE_IFACE, 'State', dbus.UInt32(state))
    dev.Set(DEVICE_IFACE, 'StateReason', dbus.Struct((dbus.UInt32(state), dbus.UInt32(0)), signature='uu'))
    dev.EmitSignal(DEVICE_IFACE, 'StateChanged', 'uuu', [dbus.UInt32(state), old, dbus.UInt32(0)])


def _activate(connection, device, specific):
    connection = str(connection)
    if connection not in [str(p) for p in _settings().Get(SETTINGS_IFACE, 'Connections')]:
        raise dbus.exceptions.DBusException('Connection ' + connection + ' does not exist',
                                            name='org.freedesktop.NetworkManager.UnknownConnection')
    device = str(device)
    if device == '/':
        device = ''
        for candidate in _devices():
            available = [str(p) for p in dbusmock.get_object(candidate).Get(DEVICE_IFACE, 'AvailableConnections')]
            if connection in available:
                device = candidate
                break
    settings = dbusmock.get_object(connection).settings
    path = '/org/freedesktop/NetworkManager/ActiveConnection/' + str(_next_number())
    manager = _manager()
    kind = str(settings['connection'].get('type', ''))
    manager.AddObject(path, ACTIVE_IFACE, {
        'Connection': dbus.ObjectPath(connection),
        'SpecificObject': dbus.ObjectPath(specific if specific else '/'),
        'Id': dbus.String(_connection_id(settings)),
        'Uuid': dbus.String(str(settings['connection'].get('uuid', ''))),
        'Type': dbus.String(kind),
        'Devices': dbus.Array([dbus.ObjectPath(device)] if device else [], signature='o'),
        'State': dbus.UInt32(2),
        'StateFlags': dbus.UInt32(0),
        'Default': False,
        'Ip4Config': dbus.ObjectPath('/'),
        'Dhcp4Config': dbus.ObjectPath('/'),
        'Default6': False,
        'Ip6Config': dbus.ObjectPath('/'),
        'Dhcp6Config': dbus.ObjectPath('/'),
        'Vpn': kind == 'vpn',
        'Master': dbus.ObjectPath('/'),
    }, [])
    manager.object_manager_emit_added(path)
    if device:
        _set_device_state(device, 100, path)
        dev = dbusmock.get_object(device)
        if WIRELESS_IFACE in dev.props and specific and str(specific) != '/':
            dev.Set(WIRELESS_IFACE, 'ActiveAccessPoint', dbus.ObjectPath(specific))
    actives = list(manager.Get(MANAGER_IFACE, 'ActiveConnections'))
    actives.append(dbus.ObjectPath(path))
    manager.Set(MANAGER_IFACE, 'ActiveConnections', dbus.Array(actives, signature='o'))
    _note('Activate ' + _connection_id(settings))
    return path


def _deactivate(active):
    active = str(active)
    manager = _manager()
    actives = [str(p) for p in manager.Get(MANAGER_IFACE, 'ActiveConnections')]
    if active not in actives:
        raise dbus.exceptions.DBusException('Not an active connection: ' + active,
                                            name='org.freedesktop.NetworkManager.ConnectionNotActive')
    obj = dbusmock.get_object(active)
    for device in obj.Get(ACTIVE_IFACE, 'Devices'):
        _set_device_state(str(device), 30)
        dev = dbusmock.get_object(str(device))
        if WIRELESS_IFACE in dev.props:
            dev.Set(WIRELESS_IFACE, 'ActiveAccessPoint', dbus.ObjectPath('/'))
    obj.Set(ACTIVE_IFACE, 'State', dbus.UInt32(4))
    obj.EmitSignal(ACTIVE_IFACE, 'StateChanged', 'uu', [dbus.UInt32(4), dbus.UInt32(0)])
    manager.Set(MANAGER_IFACE, 'ActiveConnections',
                dbus.Array([dbus.ObjectPath(p) for p in actives if p != active], signature='o'))
    manager.object_manager_emit_removed(active)
    manager.RemoveObject(active)
    _note('Deactivate ' + active)


def _manager_activate(_self, connection, device, specific):
    _check_fail('ActivateConnection')
    _note('ActivateConnection %s %s %s' % (connection, device, specific))
    return dbus.ObjectPath(_activate(connection, device, specific))


def _manager_deactivate(_self, active):
    _check_fail('DeactivateConnection')
    _deactivate(active)


def _manager_add_and_activate(_self, settings, device, specific):
    _check_fail('AddAndActivateConnection')
    path = _store_connection(settings)
    _note('AddAndActivateConnection %s %s %s' % (_connection_id(settings), device, specific))
    active = _activate(path, device, specific)
    return (dbus.ObjectPath(path), dbus.ObjectPath(active))


def _device_disconnect(self):
    _check_fail('Disconnect')
    active = str(self.Get(DEVICE_IFACE, 'ActiveConnection'))
    if active != '/' and active in [str(p) for p in _manager().Get(MANAGER_IFACE, 'ActiveConnections')]:
        _deactivate(active)
    else:
        _set_device_state(self.path, 30)
    _note('Disconnect ' + str(self.Get(DEVICE_IFACE, 'Interface')))


def _request_scan(_self, _options):
    _check_fail('RequestScan')


# --- control methods -----------------------------------------------------------------------

@dbus.service.method(MOCK_IFACE, in_signature='ssuusb', out_signature='s')
def AddConsoleDevice(self, name, interface, device_type, state, hw_address, managed):
    '''Adds a device of any NetworkManager type (1 Ethernet, 2 Wi-Fi, 10 bond, 11 VLAN, ...).'''
    path = '/org/freedesktop/NetworkManager/Devices/' + name
    props = {
        'DeviceType': dbus.UInt32(device_type),
        'State': dbus.UInt32(state),
        'StateReason': dbus.Struct((dbus.UInt32(state), dbus.UInt32(0)), signature='uu'),
        'Interface': dbus.String(interface),
        'IpInterface': dbus.String(interface if state == 100 else ''),
        'Udi': dbus.String(path),
        'Driver': dbus.String('dbusmock'),
        'HwAddress': dbus.String(hw_address),
        'ActiveConnection': dbus.ObjectPath('/'),
        'AvailableConnections': dbus.Array([], signature='o'),
        'AutoConnect': True,
        'Managed': dbus.Boolean(managed),
        'Ip4Config': dbus.ObjectPath('/'),
        'Ip6Config': dbus.ObjectPath('/'),
        'Dhcp4Config': dbus.ObjectPath('/'),
        'Dhcp6Config': dbus.ObjectPath('/'),
        'Ip4Address': dbus.UInt32(0),
        'Capabilities': dbus.UInt32(0),
        'Mtu': dbus.UInt32(1500),
        'Real': True,
    }
    self.AddObject(path, DEVICE_IFACE, props, [])
    dev = dbusmock.get_object(path)
    dev.AddMethod(DEVICE_IFACE, 'Disconnect', '', '', _device_disconnect)
    if device_type == 1:
        dev.AddProperties(WIRED_IFACE, {'HwAddress': dbus.String(hw_address),
                                        'PermHwAddress': dbus.String(hw_address),
                                        'Speed': dbus.UInt32(1000), 'Carrier': True,
                                        'S390Subchannels': dbus.Array([], signature='s')})
    elif device_type == 2:
        dev.access_points = []
        dev.AddProperties(WIRELESS_IFACE, {'HwAddress': dbus.String(hw_address),
                                           'PermHwAddress': dbus.String(hw_address),
                                           'Mode': dbus.UInt32(2), 'Bitrate': dbus.UInt32(54000),
                                           'AccessPoints': dbus.Array([], signature='o'),
                                           'ActiveAccessPoint': dbus.ObjectPath('/'),
                                           'WirelessCapabilities': dbus.UInt32(0x3ff),
                                           'LastScan': dbus.Int64(0)})
        dev.AddMethod(WIRELESS_IFACE, 'GetAccessPoints', '', 'ao', 'ret = self.access_points')
        dev.AddMethod(WIRELESS_IFACE, 'GetAllAccessPoints', '', 'ao', 'ret = self.access_points')
        dev.AddMethod(WIRELESS_IFACE, 'RequestScan', 'a{sv}', '', _request_scan)
    elif device_type == 10:
        dev.AddProperties(BOND_IFACE, {'HwAddress': dbus.String(hw_address), 'Carrier': True,
                                       'Slaves': dbus.Array([], signature='o')})
    elif device_type == 11:
        dev.AddProperties(VLAN_IFACE, {'HwAddress': dbus.String(hw_address), 'Carrier': True,
                                       'VlanId': dbus.UInt32(1), 'Parent': dbus.ObjectPath('/')})
    self.object_manager_emit_added(path)
    devices = list(self.Get(MANAGER_IFACE, 'Devices'))
    devices.append(dbus.ObjectPath(path))
    self.Set(MANAGER_IFACE, 'Devices', dbus.Array(devices, signature='o'))
    self.Set(MANAGER_IFACE, 'AllDevices', dbus.Array(devices, signature='o'))
    self.EmitSignal(MANAGER_IFACE, 'DeviceAdded', 'o', [dbus.ObjectPath(path)])
    return path


@dbus.service.method(MOCK_IFACE, in_signature='ssassasu', out_signature='s')
def SetDeviceIp4(self, device, address, addresses, gateway, nameservers, valid):
    '''Gives the device an IPv4 configuration ("a.b.c.d/prefix" entries), or none when valid is 0.

    address is the device's own IPv4 address ("" leaves it 0.0.0.0).'''
    dev = dbusmock.get_object(device)
    dev.Set(DEVICE_IFACE, 'Ip4Address', _ip_to_wire(address) if address else dbus.UInt32(0))
    if not valid:
        dev.Set(DEVICE_IFACE, 'Ip4Config', dbus.ObjectPath('/'))
        return '/'
    path = '/org/freedesktop/NetworkManager/IP4Config/' + str(_next_number())
    parsed = []
    for entry in addresses:
        ip, _, prefix = str(entry).partition('/')
        parsed.append((ip, int(prefix or 24)))
    self.AddObject(path, IP4_IFACE, {
        'Addresses': dbus.Array([dbus.Array([_ip_to_wire(ip), dbus.UInt32(prefix),
                                             _ip_to_wire(gateway) if gateway else dbus.UInt32(0)], signature='u')
                                 for ip, prefix in parsed], signature='au'),
        'AddressData': dbus.Array([dbus.Dictionary({'address': dbus.String(ip), 'prefix': dbus.UInt32(prefix)},
                                                   signature='sv') for ip, prefix in parsed], signature='a{sv}'),
        'Gateway': dbus.String(gateway),
        'Routes': dbus.Array([], signature='au'),
        'RouteData': dbus.Array([], signature='a{sv}'),
        'Nameservers': dbus.Array([_ip_to_wire(s) for s in nameservers], signature='u'),
        'NameserverData': dbus.Array([dbus.Dictionary({'address': dbus.String(s)}, signature='sv')
                                      for s in nameservers], signature='a{sv}'),
        'Domains': dbus.Array([], signature='s'),
        'Searches': dbus.Array([], signature='s'),
        'DnsOptions': dbus.Array([], signature='s'),
        'DnsPriority': dbus.Int32(0),
        'WinsServers': dbus.Array([], signature='u'),
        'WinsServerData': dbus.Array([], signature='s'),
    }, [])
    self.object_manager_emit_added(path)
    dev.Set(DEVICE_IFACE, 'Ip4Config', dbus.ObjectPath(path))
    return path


@dbus.service.method(MOCK_IFACE, in_signature='su', out_signature='')
def SetDeviceState(_self, device, state):
    '''Moves the device to a state, with its StateChanged signal.'''
    dev = dbusmock.get_object(device)
    _set_device_state(device, state, str(dev.Get(DEVICE_IFACE, 'ActiveConnection')))


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def RemoveConsoleDevice(self, device):
    '''Removes a device, with DeviceRemoved.'''
    device = str(device)
    devices = [dbus.ObjectPath(p) for p in _devices() if p != device]
    self.Set(MANAGER_IFACE, 'Devices', dbus.Array(devices, signature='o'))
    self.Set(MANAGER_IFACE, 'AllDevices', dbus.Array(devices, signature='o'))
    self.EmitSignal(MANAGER_IFACE, 'DeviceRemoved', 'o', [dbus.ObjectPath(device)])
    dev = dbusmock.get_object(device)
    for ap in list(getattr(dev, 'access_points', [])):
        self.object_manager_emit_removed(ap)
        self.RemoveObject(ap)
    self.object_manager_emit_removed(device)
    self.RemoveObject(device)


@dbus.service.method(MOCK_IFACE, in_signature='sao', out_signature='')
def SetAvailableConnections(_self, device, connections):
    '''The profiles NetworkManager offers for the device, in order.'''
    dbusmock.get_object(device).Set(DEVICE_IFACE, 'AvailableConnections', dbus.Array(connections, signature='o'))


@dbus.service.method(MOCK_IFACE, in_signature='ssayyuu', out_signature='s')
def AddConsoleAccessPoint(self, device, name, ssid, strength, rsn_flags, wpa_flags):
    '''An access point the Wi-Fi device sees, with its own RSN and WPA flags.'''
    dev = dbusmock.get_object(device)
    path = '/org/freedesktop/NetworkManager/AccessPoint/' + name
    self.AddObject(path, AP_IFACE, {
        'Ssid': dbus.ByteArray(bytes(ssid)),
        'HwAddress': dbus.String('02:00:00:00:%02X:%02X' % (len(dev.access_points) // 256, len(dev.access_points) % 256)),
        'Flags': dbus.UInt32(1 if (rsn_flags or wpa_flags) else 0),
        'WpaFlags': dbus.UInt32(wpa_flags),
        'RsnFlags': dbus.UInt32(rsn_flags),
        'Frequency': dbus.UInt32(2437),
        'MaxBitrate': dbus.UInt32(54000),
        'Mode': dbus.UInt32(2),
        'Strength': dbus.Byte(strength),
        'LastSeen': dbus.Int32(1),
    }, [])
    self.object_manager_emit_added(path)
    dev.access_points.append(dbus.ObjectPath(path))
    dev.Set(WIRELESS_IFACE, 'AccessPoints', dbus.Array(dev.access_points, signature='o'))
    dev.EmitSignal(WIRELESS_IFACE, 'AccessPointAdded', 'o', [dbus.ObjectPath(path)])
    return path


@dbus.service.method(MOCK_IFACE, in_signature='sy', out_signature='')
def SetAccessPointStrength(_self, access_point, strength):
    '''Changes the signal strength of an access point.'''
    dbusmock.get_object(access_point).Set(AP_IFACE, 'Strength', dbus.Byte(strength))


@dbus.service.method(MOCK_IFACE, in_signature='b', out_signature='')
def SetWirelessEnabled(self, enabled):
    '''The wireless switch.'''
    self.Set(MANAGER_IFACE, 'WirelessEnabled', dbus.Boolean(enabled))


@dbus.service.method(MOCK_IFACE, in_signature='ss', out_signature='')
def FailNext(_self, method, message):
    '''The next call of the method (e.g. "Update", "ActivateConnection") answers with an error.'''
    _state['fail'][str(method)] = str(message) or 'refused by the test'


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='as')
def Journal(_self):
    '''What was added, updated, deleted, activated and deactivated, in order.'''
    return dbus.Array(_state['journal'], signature='s')


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='')
def ResetConsole(self):
    '''Takes away every active connection, profile, device and access point, with their signals.'''
    for active in list(self.Get(MANAGER_IFACE, 'ActiveConnections')):
        try:
            _deactivate(str(active))
        except dbus.exceptions.DBusException:
            pass
    for connection in list(_settings().Get(SETTINGS_IFACE, 'Connections')):
        _forget_connection(str(connection))
    for device in _devices():
        RemoveConsoleDevice(self, device)
    self.Set(MANAGER_IFACE, 'WirelessEnabled', dbus.Boolean(True))
    _state['fail'].clear()
    _state['journal'] = []
    self.ClearCalls()
    _settings().ClearCalls()


def load(mock, parameters):
    parameters = dict(parameters or {})
    parameters.setdefault('Version', DEFAULT_VERSION)
    nm.load(mock, parameters)
    manager = dbusmock.get_object(MANAGER_OBJ)
    manager.AddProperties(MANAGER_IFACE, {'AllDevices': dbus.Array([], signature='o'),
                                          'Capabilities': dbus.Array([], signature='u'),
                                          'PrimaryConnection': dbus.ObjectPath('/'),
                                          'ActivatingConnection': dbus.ObjectPath('/'),
                                          'Metered': dbus.UInt32(0)})
    manager.AddMethod(MANAGER_IFACE, 'ActivateConnection', 'ooo', 'o', _manager_activate)
    manager.AddMethod(MANAGER_IFACE, 'DeactivateConnection', 'o', '', _manager_deactivate)
    manager.AddMethod(MANAGER_IFACE, 'AddAndActivateConnection', 'a{sa{sv}}oo', 'oo', _manager_add_and_activate)
    settings = dbusmock.get_object(SETTINGS_OBJ)
    settings.AddMethod(SETTINGS_IFACE, 'AddConnection', 'a{sa{sv}}', 'o', _settings_add_connection)
    settings.AddMethod(SETTINGS_IFACE, 'AddConnectionUnsaved', 'a{sa{sv}}', 'o', _settings_add_connection)
