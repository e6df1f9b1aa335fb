// The channel login record as scripts see it: seven owned strings.
#pragma once

#include <string>

#include "foundation/Ref.h"

// A record that owns copies of its strings, so it outlives the SDK answer whose borrowed text
// filled it.
class QPUser : public kite::Ref {
 public:
  QPUser() = default;

  // Copies of the fields.
  std::string getUserId() const { return _userId; }
  std::string getUserName() const { return _userName; }
  std::string getToken() const { return _token; }
  std::string getChannelId() const { return _channelId; }
  std::string getProductCode() const { return _productCode; }
  std::string getChannelUserId() const { return _channelUserId; }
  std::string getChannelLabel() const { return _channelLabel; }

  // Each stores a copy of the text (null stores "").
  void setUserId(const char* text) { _userId = text ? text : ""; }
  void setUserName(const char* text) { _userName = text ? text : ""; }
  void setToken(const char* text) { _token = text ? text : ""; }
  void setChannelId(const char* text) { _channelId = text ? text : ""; }
  // The value set here is what getProductCode returns; the setter's name and the field's name
  // differ.
  void setProductId(const char* text) { _productCode = text ? text : ""; }
  void setChannelUserId(const char* text) { _channelUserId = text ? text : ""; }
  void setChannelLabel(const char* text) { _channelLabel = text ? text : ""; }

 private:
  // No field ever holds null: every setter turns null into "", so a getter cannot tell a null
  // value from an empty one.
  std::string _userId;
  std::string _userName;
  std::string _token;
  std::string _channelId;
  std::string _productCode;
  std::string _channelUserId;
  std::string _channelLabel;
};
