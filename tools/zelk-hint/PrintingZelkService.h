// A "zelksvc" service for the demo: decodes each transaction and prints what it received.

#ifndef ZELK_TOOLS_PRINTING_ZELK_SERVICE_H
#define ZELK_TOOLS_PRINTING_ZELK_SERVICE_H

#include <stdio.h>

#include <vector>

#include <binder/Binder.h>

class PrintingZelkService : public android::BBinder {
  public:
    PrintingZelkService(FILE* out, std::vector<float> temperatures)
        : mOut(out), mTemperatures(std::move(temperatures)) {}

  protected:
    android::status_t onTransact(uint32_t code, const android::Parcel& data,
                                 android::Parcel* reply, uint32_t flags) override;

  private:
    FILE* const mOut;
    const std::vector<float> mTemperatures;
};

#endif  // ZELK_TOOLS_PRINTING_ZELK_SERVICE_H
