#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/services/HttpRequest.h"

namespace engine {

// The outcome of one request. A failed transfer (no connection, timeout, a body over the limit,
// a broken answer) has no HTTP status: its code is kNoStatus and the error text says why.
class HttpResponse : public Ref {
 public:
  static constexpr long kNoStatus = -1;

  HttpResponse(HttpRequest* request, long code, std::string data, std::string error)
      : request_(request), code_(code), data_(std::move(data)), error_(std::move(error)) {}

  HttpRequest* getHttpRequest() const { return request_.get(); }
  const std::string& getTag() const { return request_->getTag(); }
  long getResponseCode() const { return code_; }
  const std::string& getResponseData() const { return data_; }
  const std::string& getErrorBuffer() const { return error_; }
  // The transfer completed and an HTTP status arrived (any status).
  bool isSucceed() const { return code_ != kNoStatus; }

 private:
  RefPtr<HttpRequest> request_;
  long code_;
  std::string data_;
  std::string error_;
};

}  // namespace engine
