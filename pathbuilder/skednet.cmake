# The path builder: its logic as a library, SKEDNET as a thin program over it.
tarvo_library(NAME pathbuilder DIRS pathbuilder DEPS common platform)
tarvo_program(NAME SKEDNET SOURCE ${CMAKE_SOURCE_DIR}/pathbuilder/apps/skednet.cpp DEPS pathbuilder)
