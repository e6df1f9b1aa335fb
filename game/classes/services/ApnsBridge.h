// The platform class "Apns" as scripts reach it through LuaObjcBridge.
#pragma once

// Registers the class methods createLocalNotification: {seconds, body, value,
// key}, removeLocalNotication: {value, key} and removeAllLocalNotification.
void registerApnsBridgeClass();
