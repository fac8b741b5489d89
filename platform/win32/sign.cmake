# Signs a Windows program with Authenticode (SHA-256) using osslsigncode: the build runs it on vellomar.scr when a
# certificate is configured (VELLOMAR_SIGN_PFX and VELLOMAR_SIGN_PASSWORD_FILE), and a test runs it on a copy.
#
#   cmake -DFILE=program.exe -DPFX=certificate.pfx -DPASSWORD_FILE=password.txt [-DTIMESTAMP_URL=url]
#         [-DOSSLSIGNCODE=path] -P sign.cmake
#
# The password is read from its file by osslsigncode itself, never put on a command line. The file is signed into
# a temporary beside it and then takes its place, so that a failed signing leaves the program as it was.
foreach(required FILE PFX PASSWORD_FILE)
  if(NOT ${required})
    message(FATAL_ERROR "sign.cmake needs -D${required}=...")
  endif()
endforeach()
if(NOT OSSLSIGNCODE)
  find_program(OSSLSIGNCODE osslsigncode REQUIRED)
endif()
set(timestamp)
if(TIMESTAMP_URL)
  set(timestamp -t ${TIMESTAMP_URL})
endif()
# A release dates its signature, as every other date in it, at SOURCE_DATE_EPOCH: the same file and certificate
# then give the same signature, byte for byte (a timestamp server's countersignature still differs).
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  list(APPEND timestamp -time $ENV{SOURCE_DATE_EPOCH})
endif()
set(signed "${FILE}.signing")
file(REMOVE "${signed}")
execute_process(
  COMMAND ${OSSLSIGNCODE} sign -pkcs12 ${PFX} -readpass ${PASSWORD_FILE} -h sha256 -n Vellomar ${timestamp}
          -in ${FILE} -out ${signed}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output
)
if(NOT status EQUAL 0)
  file(REMOVE "${signed}")
  message(FATAL_ERROR "cannot sign ${FILE}: ${output}")
endif()
file(RENAME "${signed}" "${FILE}")
