/*
 * Holds the fixed vocabulary of a Secret Service on D-Bus: interface and error names, the struct
 * that carries a secret, and introspection XML for each kind of object. The two stream operators
 * give the struct its D-Bus type, (oayays). The XML spells that signature out again by hand in
 * CreateItem, GetSecret, SetSecret and the map that GetSecrets returns. Nothing here checks one
 * against the other, so a change to the struct's fields has to be made in the operators and in the
 * XML together.
 */
#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QMap>
#include <QString>

// The Secret Service's names, its secret on the wire and the description of its interfaces, as the
// fake keyring serves them.
namespace SchluesselbundProtokoll {

// Peers match these names as exact strings, so they must agree with the interface names in the XML
// below.
inline const QString dienstSchnittstelle = QStringLiteral("org.freedesktop.Secret.Service");
inline const QString sammlungSchnittstelle = QStringLiteral("org.freedesktop.Secret.Collection");
inline const QString eintragSchnittstelle = QStringLiteral("org.freedesktop.Secret.Item");
inline const QString sitzungSchnittstelle = QStringLiteral("org.freedesktop.Secret.Session");
inline const QString aufforderungSchnittstelle = QStringLiteral("org.freedesktop.Secret.Prompt");
inline const QString eigenschaftenSchnittstelle = QStringLiteral("org.freedesktop.DBus.Properties");

// Sent as the name of a D-Bus error reply; a client tells the cases apart by this name, not by the
// message text.
inline const QString gesperrtFehler = QStringLiteral("org.freedesktop.Secret.Error.IsLocked");
inline const QString keineSitzungFehler = QStringLiteral("org.freedesktop.Secret.Error.NoSession");
inline const QString unbekanntFehler = QStringLiteral("org.freedesktop.DBus.Error.UnknownObject");
inline const QString methodeFehler = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
inline const QString argumentFehler = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");

// A secret on the wire, as a "plain" session carries it: the value as it is, no parameters.
struct Geheimnis {
    // The session the secret was encoded for; it travels inside the struct, which is why SetSecret
    // needs no session argument of its own.
    QDBusObjectPath sitzung;
    // Stays in the struct even when empty: a plain three-byte secret goes out as a zero-length
    // array here, then an array of three bytes.
    QByteArray parameter;
    QByteArray wert;
    QString inhaltstyp;
};

// QtDBus derives the signature from what is written here: the path gives o, each QByteArray ay,
// the QString s, and the structure the parentheses.
inline QDBusArgument& operator<<(QDBusArgument& a, const Geheimnis& g)
{
    a.beginStructure();
    a << g.sitzung << g.parameter << g.wert << g.inhaltstyp;
    a.endStructure();
    return a;
}

// Must read in exactly the order the writer uses. Swapping the two byte arrays would still fit the
// signature and silently exchange parameter and value.
inline const QDBusArgument& operator>>(const QDBusArgument& a, Geheimnis& g)
{
    a.beginStructure();
    a >> g.sitzung >> g.parameter >> g.wert >> g.inhaltstyp;
    a.endStructure();
    return a;
}

using Geheimnisse = QMap<QDBusObjectPath, Geheimnis>;

// What an object of each kind offers, beside the Properties and Introspectable interfaces.
inline const char* const dienstXml = R"xml(<interface name="org.freedesktop.Secret.Service">
<method name="OpenSession"><arg type="s"/><arg type="v"/><arg type="v" direction="out"/><arg type="o" direction="out"/></method>
<method name="CreateCollection"><arg type="a{sv}"/><arg type="s"/><arg type="o" direction="out"/><arg type="o" direction="out"/></method>
<method name="SearchItems"><arg type="a{ss}"/><arg type="ao" direction="out"/><arg type="ao" direction="out"/></method>
<method name="Unlock"><arg type="ao"/><arg type="ao" direction="out"/><arg type="o" direction="out"/></method>
<method name="Lock"><arg type="ao"/><arg type="ao" direction="out"/><arg type="o" direction="out"/></method>
<method name="GetSecrets"><arg type="ao"/><arg type="o"/><arg type="a{o(oayays)}" direction="out"/></method>
<method name="ReadAlias"><arg type="s"/><arg type="o" direction="out"/></method>
<method name="SetAlias"><arg type="s"/><arg type="o"/></method>
<property name="Collections" type="ao" access="read"/>
</interface>)xml";
// This SearchItems returns a single list of paths, while the service's method of the same name
// returns two.
inline const char* const sammlungXml = R"xml(<interface name="org.freedesktop.Secret.Collection">
<method name="Delete"><arg type="o" direction="out"/></method>
<method name="SearchItems"><arg type="a{ss}"/><arg type="ao" direction="out"/></method>
<method name="CreateItem"><arg type="a{sv}"/><arg type="(oayays)"/><arg type="b"/><arg type="o" direction="out"/><arg type="o" direction="out"/></method>
<signal name="ItemCreated"><arg type="o"/></signal>
<signal name="ItemDeleted"><arg type="o"/></signal>
<signal name="ItemChanged"><arg type="o"/></signal>
<property name="Items" type="ao" access="read"/>
<property name="Label" type="s" access="readwrite"/>
<property name="Locked" type="b" access="read"/>
<property name="Created" type="t" access="read"/>
<property name="Modified" type="t" access="read"/>
</interface>)xml";
// GetSecret takes a session path because its reply must be encoded for one.
inline const char* const eintragXml = R"xml(<interface name="org.freedesktop.Secret.Item">
<method name="Delete"><arg type="o" direction="out"/></method>
<method name="GetSecret"><arg type="o"/><arg type="(oayays)" direction="out"/></method>
<method name="SetSecret"><arg type="(oayays)"/></method>
<property name="Locked" type="b" access="read"/>
<property name="Attributes" type="a{ss}" access="readwrite"/>
<property name="Label" type="s" access="readwrite"/>
<property name="Created" type="t" access="read"/>
<property name="Modified" type="t" access="read"/>
</interface>)xml";
inline const char* const sitzungXml = R"xml(<interface name="org.freedesktop.Secret.Session">
<method name="Close"/>
</interface>)xml";
// The Prompt method returns no value; the outcome arrives later in Completed, so a client has to
// be listening before it calls.
inline const char* const aufforderungXml = R"xml(<interface name="org.freedesktop.Secret.Prompt">
<method name="Prompt"><arg type="s"/></method>
<method name="Dismiss"/>
<signal name="Completed"><arg type="b"/><arg type="v"/></signal>
</interface>)xml";
// Like the other fragments, this has no enclosing node element and is not a complete introspection
// document alone.
inline const char* const standardXml = R"xml(<interface name="org.freedesktop.DBus.Properties">
<method name="Get"><arg type="s"/><arg type="s"/><arg type="v" direction="out"/></method>
<method name="GetAll"><arg type="s"/><arg type="a{sv}" direction="out"/></method>
<method name="Set"><arg type="s"/><arg type="s"/><arg type="v"/></method>
<signal name="PropertiesChanged"><arg type="s"/><arg type="a{sv}"/><arg type="as"/></signal>
</interface>
<interface name="org.freedesktop.DBus.Introspectable">
<method name="Introspect"><arg type="s" direction="out"/></method>
</interface>)xml";

} // namespace SchluesselbundProtokoll

// Lets a QVariant hold the struct; sending it over D-Bus that way also needs qDBusRegisterMetaType
// at run time.
Q_DECLARE_METATYPE(SchluesselbundProtokoll::Geheimnis)
