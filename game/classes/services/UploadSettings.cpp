// The upload access code, from the build's settings (TOVARN_UPLOAD_ACCESS_CODE).
#ifndef TOVARN_UPLOAD_ACCESS_CODE
#define TOVARN_UPLOAD_ACCESS_CODE ""
#endif

const char* uploadAccessCodeSetting() { return TOVARN_UPLOAD_ACCESS_CODE; }
