#pragma once

#include <QString>
#include <QtGlobal>

// Transport types as four-character codes, as the device list reports them.
namespace Transport {

constexpr quint32 code(const char (&zeichen)[5])
{
    return quint32(quint8(zeichen[0])) << 24 | quint32(quint8(zeichen[1])) << 16 | quint32(quint8(zeichen[2])) << 8 |
           quint32(quint8(zeichen[3]));
}

inline constexpr quint32 unbekannt = 0;
inline constexpr quint32 eingebaut = code("bltn");
inline constexpr quint32 usb = code("usb ");
inline constexpr quint32 thunderbolt = code("thun");
inline constexpr quint32 pci = code("pci ");
inline constexpr quint32 firewire = code("1394");
inline constexpr quint32 bluetooth = code("blue");
inline constexpr quint32 bluetoothLE = code("blea");
inline constexpr quint32 virtuell = code("virt");

inline constexpr bool istBluetooth(quint32 transport)
{
    return transport == bluetooth || transport == bluetoothLE;
}

} // namespace Transport

// A microphone of the sound server. `id` is the source's index (valid while it is connected),
// `uid` its name (stable across reconnects; what the setting "macMikrofonUID" stores), `name` its
// description, `transport` from its "device.bus" and "device.form_factor" properties.
struct MacAudioGeraet {
    quint32 id = 0;
    QString uid;
    QString name;
    quint32 transport = Transport::unbekannt;

    bool operator==(const MacAudioGeraet&) const = default;
};
