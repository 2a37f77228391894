#pragma once
// An operation's question to the object that owns it (the main window),
// asked by method name and answered directly on the calling thread:
//
//   const auto size = askOwner<QVariantMap>(owner, "getImageWidthHeight", "QVariantMap");
//
// The value keeps its zero (an empty map) when there is no owner or the
// owner has no such method.

#include <QMetaObject>
#include <QObject>

template <class T>
T askOwner(QObject* owner, const char* method, const char* typeName) {
    T value{};
    if (owner) QMetaObject::invokeMethod(owner, method, Qt::DirectConnection, QReturnArgument<T>(typeName, value));
    return value;
}
