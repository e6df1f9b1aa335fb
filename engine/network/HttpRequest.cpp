/*
 * A request retains its callback target and each response retains its request; each releases that
 * hold in its destructor.
 */
#include "network/HttpRequest.h"

#include "network/HttpResponse.h"

namespace kite::network {

HttpRequest::~HttpRequest() {
  if (_target) _target->release();
}

void HttpRequest::setRequestData(const char* buffer, size_t len) {
  _requestData.assign(buffer, buffer + (buffer ? len : 0));
}

void HttpRequest::setResponseCallback(Ref* target, SEL_HttpResponse selector) {
  // Retained before the old one is released, so passing the current target again cannot free it.
  if (target) target->retain();
  if (_target) _target->release();
  _target = target;
  _selector = selector;
}

HttpResponse::HttpResponse(HttpRequest* request) : _request(request) {
  if (_request) _request->retain();
}

HttpResponse::~HttpResponse() {
  if (_request) _request->release();
}

}  // namespace kite::network
