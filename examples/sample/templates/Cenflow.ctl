&InputFiles
  SpecialMktsType=None
  ctpp1file(1)='${S1}_ctpp1_t030_t046.dat'
  ctpp2file(1)='${S1}_ctpp2_t001_t017.dat'
  ctpp3file(1)='${S1}_ctpp3_sumlv140.dat'
/
 
&Parms
  ScaleFac=1.0
  GeographyType=${G}
  ScenarioLabelx=${L1}
  ScenarioLabeln=${L2}
  ScenarioLabelb=${L3}
  RunTitle='${RUNTITLE}'
  DirRteMiles=0.0
  TrainRevMiles=0.0
  TrainRevHours=0.0
  AvgSpeed=0.0
  TrainsPerDayPerDirection=0.0
  SuburbCBDFlag=0.0
  HBWGen(1)=${HBWGEN1}
  HBWGen(2)=${HBWGEN2}
  HBWGen(3)=${HBWGEN3}
ExtractBuild=1
ExtractCurrent=1
ExtractNoBuild=1
/
 
