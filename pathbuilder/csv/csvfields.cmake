# Quoted-CSV field readers shared by the path builder, the census extraction,
# the skim merge and the zone-match tool.
tarvo_library(NAME csvfields DIRS pathbuilder/csv DEPS common)
