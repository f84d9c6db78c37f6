# Runs last in the installation (cmake --install and CPack alike), when every
# file is in place:
# - the libraries in the private folder find each other ($ORIGIN) instead of
#   the build tree they came from, carry no execute bit, and are stripped
#   when the installation strips (CPack does; it strips only our own targets);
# - the copyright file names every part the installation holds, with its
#   licence, from the same list the About window shows (licences.json), by
#   the entry's "shipped": "files" must be installed; "program" is compiled
#   into the program; "program-or-libraries" is in the private folder when
#   the build makes it a shared library, else compiled in; a
#   "library-if-linked" is in the private folder when the program links it
#   (with its "notices" beside the copyright file), else not used at all.
# Expects LICENCES (the list), LICENCE_TEXTS (a folder of <name>.txt),
# NOTICES (the folder of the notices files), NOTICE_TEMPLATE, PRIVATE_LIBDIR,
# DOCDIR and STRIP.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
# What the copyright file calls a path: relative to the root of a system
# installed into /usr.
if(CMAKE_INSTALL_PREFIX MATCHES "/usr$")
  set(shown "usr/")
else()
  set(shown "")
endif()

file(GLOB private_libraries "${root}/${PRIVATE_LIBDIR}/*")
foreach(library IN LISTS private_libraries)
  if(IS_SYMLINK "${library}")
    continue()
  endif()
  # Libraries are read, not run: no execute bit.
  file(CHMOD "${library}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(READ_ELF "${library}" RPATH rpath RUNPATH runpath)
  if(rpath OR runpath)
    file(RPATH_SET FILE "${library}" NEW_RPATH "$ORIGIN")
  endif()
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND "${STRIP}" --strip-unneeded "${library}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()

file(READ "${LICENCES}" list)
string(JSON count LENGTH "${list}")
math(EXPR last "${count} - 1")
set(stanzas "")
set(program_copyright "")
set(program_licences "")
set(program_parts "")
set(from_debian "")
set(unused "")
set(licences_used Talvinko)
foreach(i RANGE ${last})
  string(JSON name GET "${list}" ${i} name)
  string(JSON licence GET "${list}" ${i} license)
  string(JSON shipped GET "${list}" ${i} shipped)
  if(shipped STREQUAL "debian")
    string(APPEND from_debian "\n ${name} (${licence})")
    continue()
  endif()
  string(JSON copyright GET "${list}" ${i} copyright)
  set(found "")
  if(NOT shipped STREQUAL "program")
    string(JSON patterns_count LENGTH "${list}" ${i} files)
    math(EXPR patterns_last "${patterns_count} - 1")
    foreach(p RANGE ${patterns_last})
      string(JSON pattern GET "${list}" ${i} files ${p})
      string(REGEX REPLACE "^usr/" "" pattern "${pattern}")
      file(GLOB matches RELATIVE "${root}" "${root}/${pattern}")
      foreach(m IN LISTS matches)
        list(APPEND found "${shown}${m}")
      endforeach()
    endforeach()
  endif()
  list(APPEND licences_used "${licence}")
  if(found)
    list(SORT found)
    list(JOIN found " " files)
    string(APPEND stanzas "\nFiles: ${files}\nCopyright: ${copyright}\nLicense: ${licence}\nComment: ${name}\n")
    string(JSON notices ERROR_VARIABLE no_notices GET "${list}" ${i} notices)
    if(NOT no_notices)
      file(INSTALL "${NOTICES}/${notices}" DESTINATION "${root}/${DOCDIR}")
      string(APPEND stanzas " The notices of the third-party code inside it: /${shown}${DOCDIR}/${notices}\n")
    endif()
  elseif(shipped STREQUAL "files")
    message(FATAL_ERROR "${name} is not in the installation (${root})")
  elseif(shipped STREQUAL "library-if-linked")
    string(APPEND unused "\n ${name}")
  else()
    string(APPEND program_copyright "\n ${copyright}")
    list(APPEND program_licences "${licence}")
    string(APPEND program_parts "\n ${name} (${licence})")
  endif()
endforeach()

set(program_stanza "")
if(program_parts)
  list(REMOVE_DUPLICATES program_licences)
  list(JOIN program_licences " and " licences)
  set(program_stanza "\nFiles: ${shown}bin/talvinko\nCopyright: the Talvinko developers${program_copyright}\nLicense: Talvinko and ${licences}\nComment: Built into the program:${program_parts}\n")
endif()

list(REMOVE_DUPLICATES licences_used)
set(texts "")
foreach(licence IN LISTS licences_used)
  set(text_file "${LICENCE_TEXTS}/${licence}.txt")
  if(NOT EXISTS "${text_file}")
    message(FATAL_ERROR "no licence text for ${licence} (${text_file})")
  endif()
  file(READ "${text_file}" text)
  # A licence paragraph: blank lines as " .", every line indented.
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REGEX REPLACE "\n\n" "\n.\n" text "${text}")
  string(REPLACE "\n" "\n " text "${text}")
  string(APPEND texts "\nLicense: ${licence}\n ${text}\n")
endforeach()

file(READ "${NOTICE_TEMPLATE}" head)
string(REPLACE "@FROM_DEBIAN@" "${from_debian}" head "${head}")
string(REPLACE "@COPYRIGHT_FORMAT@" "${COPYRIGHT_FORMAT}" head "${head}")
if(unused)
  set(unused "\n .\n The About window also names what this build does not use:${unused}")
endif()
string(REPLACE "@UNUSED@" "${unused}" head "${head}")
file(WRITE "${root}/${DOCDIR}/copyright" "${head}${program_stanza}${stanzas}${texts}")
message(STATUS "Written: ${root}/${DOCDIR}/copyright")
