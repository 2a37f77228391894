#pragma once
// The editor's identity as QCoreApplication reports it: organisation "ZUZ",
// its web address as the domain, version "2.15.29.4487" and the name
// "REV Arozezor 2" (the name carries the major version). Settings, recipes,
// the operations history and message-box titles read these back, so the
// program sets them before anything else.

void setApplicationIdentity();
