<?xml version='1.0' encoding='UTF-8'?>
<osgb:FeatureCollection xmlns:osgb='http://www.ordnancesurvey.co.uk/xml/namespaces/osgb' xmlns:gml='http://www.opengis.net/gml' xmlns:xlink='http://www.w3.org/1999/xlink' fid='GDS-QUARVEL-SAMPLE'>
<gml:description>QUARVEL sample: a small made-up Topography extract in delivery layout</gml:description>
<osgb:queryTime>2026-12-01T10:00:00</osgb:queryTime>
<osgb:topographicMember>
<osgb:TopographicArea fid='osgb1000000012345001'>
<osgb:featureCode>10021</osgb:featureCode>
<osgb:version>3</osgb:version>
<osgb:versionDate>2024-05-17</osgb:versionDate>
<osgb:theme>Buildings</osgb:theme>
<osgb:calculatedAreaValue>120.500000</osgb:calculatedAreaValue>
<osgb:changeHistory>
<osgb:changeDate>2001-11-05</osgb:changeDate>
<osgb:reasonForChange>New</osgb:reasonForChange>
</osgb:changeHistory>
<osgb:changeHistory>
<osgb:changeDate>2024-05-02</osgb:changeDate>
<osgb:reasonForChange>Modified</osgb:reasonForChange>
</osgb:changeHistory>
<osgb:descriptiveGroup>Buildings</osgb:descriptiveGroup>
<osgb:make>Manmade</osgb:make>
<osgb:physicalLevel>50</osgb:physicalLevel>
<osgb:polygon>
<gml:Polygon srsName='osgb:BNG'>
<gml:outerBoundaryIs>
<gml:LinearRing>
<gml:coordinates>437000.000,115000.000 437020.000,115000.000 437020.000,115020.000 437000.000,115020.000 437000.000,115000.000</gml:coordinates>
</gml:LinearRing>
</gml:outerBoundaryIs>
<gml:innerBoundaryIs>
<gml:LinearRing>
<gml:coordinates>437005.000,115005.000 437010.000,115005.000 437010.000,115010.000 437005.000,115010.000 437005.000,115005.000</gml:coordinates>
</gml:LinearRing>
</gml:innerBoundaryIs>
</gml:Polygon>
</osgb:polygon>
</osgb:TopographicArea>
</osgb:topographicMember>
<osgb:topographicMember>
<osgb:TopographicArea fid='osgb1000000012345002'>
<osgb:featureCode>10056</osgb:featureCode>
<osgb:version>3</osgb:version>
<osgb:versionDate>2024-05-17</osgb:versionDate>
<osgb:theme>Land</osgb:theme>
<osgb:calculatedAreaValue>900.000000</osgb:calculatedAreaValue>
<osgb:changeHistory>
<osgb:changeDate>2001-11-05</osgb:changeDate>
<osgb:reasonForChange>New</osgb:reasonForChange>
</osgb:changeHistory>
<osgb:changeHistory>
<osgb:changeDate>2024-05-02</osgb:changeDate>
<osgb:reasonForChange>Modified</osgb:reasonForChange>
</osgb:changeHistory>
<osgb:descriptiveGroup>General Surface</osgb:descriptiveGroup>
<osgb:make>Natural</osgb:make>
<osgb:physicalLevel>50</osgb:physicalLevel>
<osgb:polygon>
<gml:Polygon srsName='osgb:BNG'>
<gml:outerBoundaryIs>
<gml:LinearRing>
<gml:coordinates>437020.000,115000.000 437050.000,115000.000 437050.000,115030.000 437020.000,115030.000 437020.000,115000.000</gml:coordinates>
</gml:LinearRing>
</gml:outerBoundaryIs>
</gml:Polygon>
</osgb:polygon>
</osgb:TopographicArea>
</osgb:topographicMember>
<osgb:topographicMember>
<osgb:TopographicArea fid='osgb1000000012345003'>
<osgb:featureCode>10031</osgb:featureCode>
<osgb:version>3</osgb:version>
<osgb:versionDate>2024-05-17</osgb:versionDate>
<osgb:theme>Land</osgb:theme>
<osgb:calculatedAreaValue>100.000000</osgb:calculatedAreaValue>
<osgb:changeHistory>
<osgb:changeDate>2001-11-05</osgb:changeDate>
<osgb:reasonForChange>New</osgb:reasonForChange>
</osgb:changeHistory>
<osgb:changeHistory>
<osgb:changeDate>2024-05-02</osgb:changeDate>
<osgb:reasonForChange>Modified</osgb:reasonForChange>
</osgb:changeHistory>
<osgb:descriptiveGroup>Landform</osgb:descriptiveGroup>
<osgb:descriptiveTerm>Cliff</osgb:descriptiveTerm>
<osgb:make>Natural</osgb:make>
<osgb:physicalLevel>50</osgb:physicalLevel>
<osgb:polygon>
<gml:Polygon srsName='osgb:BNG'>
<gml:outerBoundaryIs>
<gml:LinearRing>
<gml:coordinates>437050.000,115000.000 437060.000,115000.000 437060.000,115010.000 437050.000,115010.000 437050.000,115000.000</gml:coordinates>
</gml:LinearRing>
</gml:outerBoundaryIs>
</gml:Polygon>
</osgb:polygon>
</osgb:TopographicArea>
</osgb:topographicMember>
<osgb:topographicMember>
<osgb:TopographicArea fid='osgb1000000012345004'>
<osgb:featureCode>10123</osgb:featureCode>
<osgb:version>3</osgb:version>
<osgb:versionDate>2024-05-17</osgb:versionDate>
<osgb:theme>Roads Tracks And Paths</osgb:theme>
<osgb:calculatedAreaValue>1600.000000</osgb:calculatedAreaValue>
<osgb:changeHistory>
<osgb:changeDate>2001-11-05</osgb:changeDate>
<osgb:reasonForChange>New</osgb:reasonForChange>
</osgb:changeHistory>
<osgb:changeHistory>
<osgb:changeDate>2024-05-02</osgb:changeDate>
<osgb:reasonForChange>Modified</osgb:reasonForChange>
</osgb:changeHistory>
<osgb:descriptiveGroup>Roads Tracks And Paths</osgb:descriptiveGroup>
<osgb:descriptiveTerm>Track</osgb:descriptiveTerm>
<osgb:make>Manmade</osgb:make>
<osgb:physicalLevel>50</osgb:physicalLevel>
<osgb:polygon>
<gml:Polygon srsName='osgb:BNG'>
<gml:outerBoundaryIs>
<gml:LinearRing>
<gml:coordinates>437000.000,115030.000 437040.000,115030.000 437040.000,115070.000 437000.000,115070.000 437000.000,115030.000</gml:coordinates>
</gml:LinearRing>
</gml:outerBoundaryIs>
</gml:Polygon>
</osgb:polygon>
</osgb:TopographicArea>
</osgb:topographicMember>
<osgb:topographicMember>
<osgb:TopographicLine fid='osgb1000000012346001'>
<osgb:featureCode>10019</osgb:featureCode>
<osgb:version>2</osgb:version>
<osgb:versionDate>2023-01-09</osgb:versionDate>
<osgb:theme>Buildings</osgb:theme>
<osgb:accuracyOfPosition>1.0m</osgb:accuracyOfPosition>
<osgb:changeHistory>
<osgb:changeDate>2023-01-03</osgb:changeDate>
<osgb:reasonForChange>New</osgb:reasonForChange>
</osgb:changeHistory>
<osgb:descriptiveGroup>Buildings</osgb:descriptiveGroup>
<osgb:descriptiveTerm>Outline</osgb:descriptiveTerm>
<osgb:make>Manmade</osgb:make>
<osgb:physicalLevel>50</osgb:physicalLevel>
<osgb:polyline>
<gml:LineString srsName='osgb:BNG'>
<gml:coordinates>437000.00,115000.00 437020.00,115000.00 437020.00,115020.00</gml:coordinates>
</gml:LineString>
</osgb:polyline>
</osgb:TopographicLine>
</osgb:topographicMember>
<osgb:topographicMember>
<osgb:TopographicLine fid='osgb1000000012346002'>
<osgb:featureCode>10017</osgb:featureCode>
<osgb:version>2</osgb:version>
<osgb:versionDate>2023-01-09</osgb:versionDate>
<osgb:theme>Buildings</osgb:theme>
<osgb:accuracyOfPosition>1.0m</osgb:accuracyOfPosition>
<osgb:changeHistory>
<osgb:changeDate>2023-01-03</osgb:changeDate>
<osgb:reasonForChange>New</osgb:reasonForChange>
</osgb:changeHistory>
<osgb:descriptiveGroup>General Feature</osgb:descriptiveGroup>
<osgb:descriptiveTerm>Outline</osgb:descriptiveTerm>
<osgb:make>Manmade</osgb:make>
<osgb:physicalLevel>50</osgb:physicalLevel>
<osgb:polyline>
<gml:LineString srsName='osgb:BNG'>
<gml:coordinates>437020.00,115000.00 437050.00,115000.00</gml:coordinates>
</gml:LineString>
</osgb:polyline>
</osgb:TopographicLine>
</osgb:topographicMember>
<osgb:topographicMember>
<osgb:TopographicPoint fid='osgb1000000012347001'>
<osgb:featureCode>10130</osgb:featureCode>
<osgb:version>1</osgb:version>
<osgb:versionDate>2022-07-01</osgb:versionDate>
<osgb:theme>Terrain And Height</osgb:theme>
<osgb:changeHistory>
<osgb:changeDate>2022-06-30</osgb:changeDate>
<osgb:reasonForChange>New</osgb:reasonForChange>
</osgb:changeHistory>
<osgb:descriptiveGroup>Terrain And Height</osgb:descriptiveGroup>
<osgb:descriptiveTerm>Spot Height</osgb:descriptiveTerm>
<osgb:make>Natural</osgb:make>
<osgb:physicalLevel>50</osgb:physicalLevel>
<osgb:heightAboveDatum>
<osgb:heightAboveDatum>48.75</osgb:heightAboveDatum>
<osgb:accuracyOfHeightAboveDatum>1.0m</osgb:accuracyOfHeightAboveDatum>
</osgb:heightAboveDatum>
<osgb:point>
<gml:Point srsName='osgb:BNG'>
<gml:coordinates>437010.00,115010.00</gml:coordinates>
</gml:Point>
</osgb:point>
</osgb:TopographicPoint>
</osgb:topographicMember>
<osgb:boundaryMember>
<osgb:BoundaryLine fid='osgb1000000012348001'>
<osgb:featureCode>10136</osgb:featureCode>
<osgb:version>2</osgb:version>
<osgb:versionDate>2023-01-09</osgb:versionDate>
<osgb:theme>Buildings</osgb:theme>
<osgb:accuracyOfPosition>1.0m</osgb:accuracyOfPosition>
<osgb:changeHistory>
<osgb:changeDate>2023-01-03</osgb:changeDate>
<osgb:reasonForChange>New</osgb:reasonForChange>
</osgb:changeHistory>
<osgb:descriptiveGroup>Political Or Administrative</osgb:descriptiveGroup>
<osgb:descriptiveTerm>Outline</osgb:descriptiveTerm>
<osgb:make>Manmade</osgb:make>
<osgb:physicalLevel>50</osgb:physicalLevel>
<osgb:polyline>
<gml:LineString srsName='osgb:BNG'>
<gml:coordinates>437000.00,114990.00 437060.00,114990.00</gml:coordinates>
</gml:LineString>
</osgb:polyline>
</osgb:BoundaryLine>
</osgb:boundaryMember>
<osgb:cartographicMember>
<osgb:CartographicText fid='osgb1000000012349001'>
<osgb:featureCode>10026</osgb:featureCode>
<osgb:version>1</osgb:version>
<osgb:versionDate>2021-03-04</osgb:versionDate>
<osgb:theme>Roads Tracks And Paths</osgb:theme>
<osgb:anchorPosition>4</osgb:anchorPosition>
<osgb:changeHistory>
<osgb:changeDate>2021-03-01</osgb:changeDate>
<osgb:reasonForChange>New</osgb:reasonForChange>
</osgb:changeHistory>
<osgb:descriptiveGroup>Roads Tracks And Paths</osgb:descriptiveGroup>
<osgb:make>Manmade</osgb:make>
<osgb:physicalLevel>50</osgb:physicalLevel>
<osgb:textRendering>
<osgb:anchorPosition>4</osgb:anchorPosition>
<osgb:font>2</osgb:font>
<osgb:height>2.5</osgb:height>
<osgb:orientation>1234</osgb:orientation>
</osgb:textRendering>
<osgb:textString>Mill Lane</osgb:textString>
<osgb:point>
<gml:Point srsName='osgb:BNG'>
<gml:coordinates>437030.00,115050.00</gml:coordinates>
</gml:Point>
</osgb:point>
</osgb:CartographicText>
</osgb:cartographicMember>
<osgb:cartographicMember>
<osgb:CartographicSymbol fid='osgb1000000012350001'>
<osgb:featureCode>10091</osgb:featureCode>
<osgb:version>1</osgb:version>
<osgb:versionDate>2020-02-02</osgb:versionDate>
<osgb:theme>Buildings</osgb:theme>
<osgb:changeHistory>
<osgb:changeDate>2020-01-20</osgb:changeDate>
<osgb:reasonForChange>New</osgb:reasonForChange>
</osgb:changeHistory>
<osgb:descriptiveGroup>Buildings</osgb:descriptiveGroup>
<osgb:descriptiveTerm>Bench Mark</osgb:descriptiveTerm>
<osgb:orientation>450</osgb:orientation>
<osgb:physicalLevel>50</osgb:physicalLevel>
<osgb:point>
<gml:Point srsName='osgb:BNG'>
<gml:coordinates>437015.00,115025.00</gml:coordinates>
</gml:Point>
</osgb:point>
</osgb:CartographicSymbol>
</osgb:cartographicMember>
<osgb:departedMember><osgb:TopographicArea fid='osgb1000000098765432'><osgb:reasonForDeparture>Deleted</osgb:reasonForDeparture></osgb:TopographicArea></osgb:departedMember>
</osgb:FeatureCollection>
